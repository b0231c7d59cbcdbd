#!/usr/bin/env bash
# Installs the Debian packages a job needs, by purpose:
#
#   scripts/install-deps.sh [PURPOSE...]       installs what the purposes need (default: build)
#   scripts/install-deps.sh --list PURPOSE...  prints those packages, one a line; installs nothing
#
# Every script asks for the purposes of the tools it runs, so that the first command of the README
# installs the Linux build alone; `all` is every purpose (CI). Safe to run again: apt-get runs only
# when a package is missing. An unknown purpose, or a package name apt does not know, fails.
set -euo pipefail

# One function a purpose: purpose_NAME adds its packages. A package may serve several purposes.

purpose_build() {
    # The Linux plug-in and brisolen-host (the release preset) and the demo.
    packages+=(
        g++ binutils cmake ninja-build pkg-config
        libsndfile1-dev
        libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev
        # The editor inside hosts' X11 windows.
        libxcb1-dev
        # The editor's text is drawn in the Liberation faces (the demo saves its picture).
        fonts-liberation
    )
}

purpose_test() {
    # What the native tests add to the build (the dev preset: tests and benchmarks), and the
    # validation battery's editor and locale checks.
    packages+=(
        libgtest-dev libgmock-dev libbenchmark-dev
        # The X11 tests start their own virtual server and drive it with synthetic input (XTest).
        xvfb libxcb-xtest0-dev
        # The text tests choose an installed face that is not one of the Liberation faces.
        fonts-dejavu-core
        # A comma-decimal locale (made below), so tests show that our texts do not follow the
        # process's locale.
        locales
    )
    comma_locale=1
}

purpose_windows() {
    # The 32-bit and 64-bit Windows DLLs (mingw-w64 with POSIX threads) and their checks.
    packages+=(
        cmake ninja-build python3
        g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
        binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
    )
}

purpose_wine() {
    # The 64-bit DLL under Wine (no i386 architecture) on a virtual display, its captures compared
    # by a Python script; the X libraries Wine loads when it opens windows.
    packages+=(
        wine64 xvfb python3
        libxrender1 libxrandr2 libxi6 libxcursor1 libxinerama1 libxcomposite1 libxfixes3
    )
}

purpose_i686() {
    # The 32-bit x86 Linux build (its i386 libraries come into a sysroot of its own), its emulator,
    # and the comparison of its output with the 64-bit build's.
    packages+=(
        g++-i686-linux-gnu qemu-user
        cmake ninja-build pkg-config python3
    )
}

purpose_arm64() {
    # The 64-bit ARM Linux build (its arm64 libraries come into a sysroot of its own) and its
    # emulator, qemu-aarch64; the arm64 packages are made from the same build.
    packages+=(
        g++-aarch64-linux-gnu qemu-user
        cmake ninja-build pkg-config python3
    )
}

purpose_wine32-vm() {
    # The 32-bit DLL under a 32-bit Wine in a virtual machine (scripts/test-wine32.sh): the guest's
    # file system made from Debian's packages, and the emulator that boots it; objdump checks
    # that the DLL it runs is 32-bit.
    packages+=(mmdebstrap qemu-system-x86 e2fsprogs binutils)
}

purpose_fuzz() {
    # The fuzz targets: clang and the runtime of its libFuzzer.
    packages+=(clang libclang-rt-14-dev)
}

purpose_format() {
    # The formatting check, the check of the layer drawing in docs/architecture.md and of the
    # dialect, and clang-tidy (which also needs the test build's headers: scripts/check-tidy.sh
    # asks for build and test too).
    packages+=(clang-format-16 clang-tidy python3)
}

purpose_package() {
    # The release packages: dpkg-shlibdeps computes the .deb's dependencies, Python writes the zip.
    packages+=(dpkg-dev python3)
}

known_purposes() {
    compgen -A function purpose_ | sed 's/^purpose_//'
}

usage() {
    echo "usage: scripts/install-deps.sh [--list] [PURPOSE...]" >&2
    echo "purposes: $(known_purposes | tr '\n' ' ')all (default: build)" >&2
    exit 2
}

list_only=0
if [ "${1:-}" = "--list" ]; then
    list_only=1
    shift
fi
case "${1:-}" in -*) usage ;; esac

wanted=("$@")
[ ${#wanted[@]} -ne 0 ] || wanted=(build)
packages=()
comma_locale=0
for purpose in "${wanted[@]}"; do
    if [ "$purpose" = all ]; then
        for each in $(known_purposes); do
            "purpose_$each"
        done
    elif declare -F "purpose_$purpose" >/dev/null; then
        "purpose_$purpose"
    else
        echo "install-deps: unknown purpose '$purpose'" >&2
        usage
    fi
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)

if [ "$list_only" -eq 1 ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

# The named packages that are not installed (yet).
not_installed() {
    local -A installed=()
    local name status package
    while read -r name status; do
        [ "$status" != ii ] || installed[$name]=1
    done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true)
    for package in "${packages[@]}"; do
        [ -n "${installed[$package]:-}" ] || echo "$package"
    done
}
mapfile -t missing < <(not_installed)

if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
else
    sudo=
fi

if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing for ${wanted[*]}: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    # A name apt resolves to another package (a virtual one) would send every later run to apt
    # again: each name must be the package that gets installed.
    mapfile -t missing < <(not_installed)
    if [ ${#missing[@]} -ne 0 ]; then
        echo "install-deps: apt installed other packages for: ${missing[*]}; list those instead" >&2
        exit 1
    fi
fi

if [ "$comma_locale" -eq 1 ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
