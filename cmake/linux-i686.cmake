# Build for 32-bit x86 Linux with Debian's cross compiler, against the private i386 sysroot that
# scripts/test-i686.sh prepares (build/i686-sysroot, or $BRISOLEN_I686_SYSROOT). The programs and
# tests run under qemu-i386 unless CMAKE_CROSSCOMPILING_EMULATOR is given (empty where the
# machine runs 32-bit programs itself).
set(CMAKE_SYSTEM_NAME Linux)
# i686, not x86_64: the project then builds with SSE2 arithmetic, as the plug-in's target does.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

if(DEFINED ENV{BRISOLEN_I686_SYSROOT})
    set(brisolenSysroot "$ENV{BRISOLEN_I686_SYSROOT}")
else()
    get_filename_component(brisolenSysroot "${CMAKE_CURRENT_LIST_DIR}/../build/i686-sysroot"
                           ABSOLUTE)
endif()
if(NOT EXISTS "${brisolenSysroot}/usr/include/stdio.h")
    message(FATAL_ERROR "No i386 sysroot at ${brisolenSysroot}: scripts/test-i686.sh prepares it")
endif()

set(CMAKE_SYSROOT "${brisolenSysroot}")
set(CMAKE_FIND_ROOT_PATH "${brisolenSysroot}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# While CMake asks the compiler for its include directories, ccache must not rewrite the sysroot
# into a relative path (it does for paths under CCACHE_BASEDIR): the compiler would then report
# relative directories, and CMake would no longer know them as its own and pass them again with
# -isystem, ahead of the C++ library's headers.
unset(ENV{CCACHE_BASEDIR})

# pkg-config reads the sysroot's i386 .pc files only, and prefixes their paths with the sysroot.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${brisolenSysroot}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${brisolenSysroot}/usr/lib/i386-linux-gnu/pkgconfig:${brisolenSysroot}/usr/share/pkgconfig")

# The loader of the emulated programs finds the sysroot's libraries through the sysroot's own
# cache; with the host's cache it would mix in another C library and hang in the first thread.
find_program(BRISOLEN_QEMU_I386 qemu-i386)
if(BRISOLEN_QEMU_I386)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${BRISOLEN_QEMU_I386};-L;${brisolenSysroot}"
        CACHE STRING "Runs the 32-bit programs on this machine (empty: run them directly)")
endif()
