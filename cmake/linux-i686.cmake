# Build for 32-bit x86 Linux with Debian's cross compiler, against the private i386 sysroot that
# scripts/test-i686.sh prepares (build/i686-sysroot, or $BRISOLEN_I686_SYSROOT). The programs and
# tests run under qemu-i386 unless CMAKE_CROSSCOMPILING_EMULATOR is given (empty where the
# machine runs 32-bit programs itself).
set(CMAKE_SYSTEM_NAME Linux)
# i686, not x86_64: the project then builds with SSE2 arithmetic, as the plug-in's target does.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(brisolenSysrootName i686)
set(brisolenMultiarch i386-linux-gnu)
set(brisolenQemu qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCrossSysroot.cmake)
