# Build for 64-bit ARM Linux with Debian's cross compiler, against the private arm64 sysroot that
# scripts/test-arm64.sh prepares (build/aarch64-sysroot, or $BRISOLEN_AARCH64_SYSROOT). The
# programs and tests run under qemu-aarch64 unless CMAKE_CROSSCOMPILING_EMULATOR is given (empty
# where the machine runs them itself).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(brisolenSysrootName aarch64)
set(brisolenMultiarch aarch64-linux-gnu)
set(brisolenQemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCrossSysroot.cmake)
