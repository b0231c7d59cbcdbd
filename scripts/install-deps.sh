#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the cross builds need.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config python3
    # The release packages: dpkg-shlibdeps computes the .deb's dependencies.
    dpkg-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libsndfile1-dev
    libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core libpng-dev zlib1g-dev
    # The editor inside hosts' X11 windows, and its tests' synthetic input (XTest).
    libxcb1-dev libxcb-xtest0-dev
    mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
    binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
    locales
    # The Windows DLL run under Wine (64-bit only: no i386 architecture) on a virtual display.
    wine64 xvfb
    # The 32-bit x86 Linux build and its emulator (scripts/test-i686.sh).
    g++-i686-linux-gnu qemu-user
    # arm64: the 64-bit ARM Linux build (scripts/test-arm64.sh and the arm64 packages); it runs
    # under qemu-aarch64 from qemu-user.
    g++-aarch64-linux-gnu
    # The fuzz targets: clang and the runtime of its libFuzzer.
    clang libclang-rt-14-dev
    # wine32-vm: the 32-bit DLL under a 32-bit Wine in a virtual machine (scripts/test-wine32.sh):
    # the guest's file system made from Debian's packages, and the emulator that boots it.
    mmdebstrap qemu-system-x86 e2fsprogs
    # The formatting check.
    clang-format-16
    libxrender1 libxrandr2 libxi6 libxcursor1 libxinerama1 libxcomposite1 libxfixes3
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
else
    sudo=
fi

if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A comma-decimal locale, so tests can show that our texts do not follow the process's locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
