# The part of the Linux cross toolchain files that finds the private sysroot prepared by
# scripts/cross-build.sh and runs the programs under qemu. The including file sets
# brisolenSysrootName (i686, aarch64: the sysroot is build/NAME-sysroot, or the environment's
# BRISOLEN_<NAME>_SYSROOT), brisolenMultiarch (the libraries' folder name) and brisolenQemu.
string(TOUPPER "BRISOLEN_${brisolenSysrootName}_SYSROOT" brisolenSysrootVariable)
if(DEFINED ENV{${brisolenSysrootVariable}})
    set(brisolenSysroot "$ENV{${brisolenSysrootVariable}}")
else()
    get_filename_component(brisolenSysroot
                           "${CMAKE_CURRENT_LIST_DIR}/../build/${brisolenSysrootName}-sysroot" ABSOLUTE)
endif()
if(NOT EXISTS "${brisolenSysroot}/usr/include/stdio.h")
    message(FATAL_ERROR "No ${brisolenSysrootName} sysroot at ${brisolenSysroot}: "
                        "scripts/cross-build.sh prepares it (see scripts/test-*.sh)")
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

# pkg-config reads the sysroot's .pc files of the architecture only, and prefixes their paths
# with the sysroot.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${brisolenSysroot}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${brisolenSysroot}/usr/lib/${brisolenMultiarch}/pkgconfig:${brisolenSysroot}/usr/share/pkgconfig")

# The loader of the emulated programs finds the sysroot's libraries through the sysroot's own
# cache; with the host's cache it would mix in another C library and hang in the first thread.
find_program(BRISOLEN_QEMU_${brisolenSysrootName} ${brisolenQemu})
if(BRISOLEN_QEMU_${brisolenSysrootName})
    set(CMAKE_CROSSCOMPILING_EMULATOR "${BRISOLEN_QEMU_${brisolenSysrootName}};-L;${brisolenSysroot}"
        CACHE STRING "Runs the cross-built programs on this machine (empty: run them directly)")
endif()
