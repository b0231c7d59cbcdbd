#!/usr/bin/env bash
# Builds the release packages of the current commit into dist/:
#   brisolen-VERSION-linux-ARCH.tar.gz  the Linux plug-in, brisolen-host, README and license
#   brisolen_VERSION_ARCH.deb           the same, installed system-wide (/usr/lib/brisolen, /usr/bin)
#   brisolen-VERSION-windows.zip        the 32-bit and 64-bit DLLs in separate folders, README, license
#   SHA256SUMS                          the checksums of them all
# The Linux packages come twice: for this machine (x86_64, amd64) and for 64-bit ARM (aarch64,
# arm64), cross-built against the private arm64 sysroot of scripts/cross-build.sh.
#
# The packages are reproducible: every timestamp is the commit's time (SOURCE_DATE_EPOCH, unless
# already set), archive entries are sorted with fixed owners and modes, and the binaries are built
# with BRISOLEN_REPRODUCIBLE, so that they carry no build paths or link times.
#
# Usage: scripts/package.sh [--build-root DIR] [--dist DIR]
#   --build-root DIR  where the three builds and the staging folders go (default build/package)
#   --dist DIR        where the packages go (default dist)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

build_root=build/package
dist=dist
while [ $# -gt 0 ]; do
    case $1 in
    --build-root) build_root=$2; shift 2 ;;
    --dist) dist=$2; shift 2 ;;
    *) echo "usage: scripts/package.sh [--build-root DIR] [--dist DIR]" >&2; exit 2 ;;
    esac
done

scripts/install-deps.sh build windows package arm64
source scripts/cross-build.sh
cross_sysroot_prepare arm64

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
        echo "package.sh: not in a git checkout; set SOURCE_DATE_EPOCH to the release's time" >&2
        exit 1
    }
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
    echo "package.sh: warning: the working tree has uncommitted changes; the packages hold them" \
        "but carry the time of the last commit" >&2
fi
# Files created here get the same modes on every machine.
umask 022
export LC_ALL=C

mkdir -p "$build_root" "$dist"
build_root=$(cd "$build_root" && pwd)
dist=$(cd "$dist" && pwd)
# Packages of earlier runs (perhaps of another version) would otherwise sit beside the new ones.
rm -f "$dist"/brisolen-*.tar.gz "$dist"/brisolen_*.deb "$dist"/brisolen-*-windows.zip \
    "$dist/SHA256SUMS"

build() {
    local dir=$1
    shift
    cmake -S "$source_dir" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBRISOLEN_REPRODUCIBLE=ON -DBRISOLEN_TESTS=OFF -DBRISOLEN_BENCH=OFF \
        -DBRISOLEN_PLUGIN_DIR=lib/brisolen "$@" >/dev/null
    cmake --build "$dir" -j2
}

build "$build_root/linux"
build "$build_root/aarch64" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/linux-aarch64.cmake"
build "$build_root/win32" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-i686.cmake"
build "$build_root/win64" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-x86_64.cmake"

version=$(cat "$build_root/linux/version.txt")
zip=brisolen-$version-windows.zip

staging=$build_root/staging
rm -rf "$staging"
mkdir -p "$staging"

# Installs COMPONENT of a build, stripped, under PREFIX.
install_component() {
    cmake --install "$1" --strip --component "$2" --prefix "$3" >/dev/null
}

# Every file and folder under $1 gets the commit's time, and modes that do not depend on umask
# or checkout: executables 0755, everything else 0644, folders 0755.
normalise_tree() {
    find "$1" -type d -exec chmod 0755 {} +
    find "$1" -type f -perm /111 -exec chmod 0755 {} +
    find "$1" -type f ! -perm /111 -exec chmod 0644 {} +
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# Writes OUT.tar.gz from the folder $2 (relative to $1), sorted, with fixed owners and times.
write_tarball() {
    local base=$1 folder=$2 out=$3
    tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
        --mtime="@$SOURCE_DATE_EPOCH" -C "$base" -cf - "$folder" | gzip -9 -n >"$out"
}

# ---- Linux tarball: one folder with the plug-in, the host, README and license.
# linux_tarball BUILD MACHINE writes brisolen-VERSION-linux-MACHINE.tar.gz.
linux_tarball() {
    local build=$1 machine=$2
    local name=brisolen-$version-linux-$machine
    local tree=$staging/tar-$machine/$name install=$staging/tar-install-$machine
    install_component "$build" plugin "$install"
    install_component "$build" host "$install"
    mkdir -p "$tree"
    cp "$install/lib/brisolen/Brisolen.so" "$install/bin/brisolen-host" "$tree/"
    cp README.md LICENSE "$tree/"
    normalise_tree "$tree"
    write_tarball "$staging/tar-$machine" "$name" "$dist/$name.tar.gz"
    packages+=("$name.tar.gz")
}

# ---- Debian package: everything installed under /usr, dependencies read from the binaries.
# linux_deb BUILD ARCH [DPKG-SHLIBDEPS OPTION...] writes brisolen_VERSION_ARCH.deb.
linux_deb() {
    local build=$1 arch=$2
    shift 2
    local deb=brisolen_${version}_$arch.deb
    # The folder layout is the one dpkg-shlibdeps expects: debian/control beside the package's
    # tree.
    local root=$staging/deb-$arch/debian/brisolen
    cmake --install "$build" --strip --prefix "$root/usr" >/dev/null
    local doc=$root/usr/share/doc/brisolen
    {
        printf 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n'
        printf 'Upstream-Name: Brisolen\n\nFiles: *\nCopyright: the Brisolen authors\nLicense: MIT\n'
        # The license text, as the format wants it: indented, empty lines as " .".
        sed -e 's/^$/./' -e 's/^/ /' LICENSE
    } >"$doc/copyright"

    # dpkg-shlibdeps names, for every library the binaries link, the package that holds it and the
    # minimum version; of debian/control it only needs the package's name. It recognises the
    # package's tree by its DEBIAN folder.
    mkdir -p "$root/DEBIAN"
    printf 'Source: brisolen\n\nPackage: brisolen\nArchitecture: any\n' >"$staging/deb-$arch/debian/control"
    local depends
    depends=$(cd "$staging/deb-$arch" &&
        DEB_HOST_ARCH=$arch dpkg-shlibdeps "$@" -O -edebian/brisolen/usr/lib/brisolen/Brisolen.so \
            -edebian/brisolen/usr/bin/brisolen-host |
        sed -n 's/^shlibs:Depends=//p')
    [ -n "$depends" ] || { echo "package.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

    local installed_size
    installed_size=$(du -sk --apparent-size "$root/usr" | cut -f1)
    cat >"$root/DEBIAN/control" <<EOF
Package: brisolen
Version: $version
Architecture: $arch
Maintainer: the Brisolen authors
Installed-Size: $installed_size
Depends: $depends
Section: sound
Priority: optional
Description: stereo mid/side level audio plug-in and command-line host
 Brisolen splits a stereo signal into its mid and side components, applies one
 gain to each and recombines them, with an editor of two sliders.
 .
 The plug-in library is installed in /usr/lib/brisolen; add that folder to
 your host's plug-in folders. brisolen-host runs the plug-in (or any other
 plug-in of the same interface) from the command line: information, sound
 files, benchmarks, editor pictures and a validation battery.
EOF
    normalise_tree "$root"
    dpkg-deb --root-owner-group -Zxz --build "$root" "$dist/$deb" >/dev/null
    packages+=("$deb")
}

packages=()
linux_tarball "$build_root/linux" "$(uname -m)"
linux_deb "$build_root/linux" "$(dpkg --print-architecture)"

# The arm64 package's dependencies come from the sysroot's libraries and the records of their
# packages, as dpkg-shlibdeps finds them on an arm64 system.
linux_tarball "$build_root/aarch64" aarch64
arm64_dpkg=$staging/arm64-dpkg
cross_dpkg_admindir arm64 "$arm64_dpkg"
linux_deb "$build_root/aarch64" arm64 --admindir="$arm64_dpkg" \
    -l"$cross_sysroot/lib/aarch64-linux-gnu" -l"$cross_sysroot/usr/lib/aarch64-linux-gnu"

# ---- Windows zip: one folder with a subfolder per DLL architecture.
tree=$staging/zip/Brisolen
install_component "$build_root/win32" plugin "$staging/win32-install"
install_component "$build_root/win64" plugin "$staging/win64-install"
mkdir -p "$tree/32-bit" "$tree/64-bit"
cp "$staging/win32-install/lib/brisolen/Brisolen.dll" "$tree/32-bit/"
cp "$staging/win64-install/lib/brisolen/Brisolen.dll" "$tree/64-bit/"
cp README.md LICENSE "$tree/"
normalise_tree "$tree"
python3 scripts/write-zip.py "$dist/$zip" "$tree" "$SOURCE_DATE_EPOCH"

packages+=("$zip")

(cd "$dist" && sha256sum "${packages[@]}" >SHA256SUMS)
echo "Packages of Brisolen $version in $dist:"
(cd "$dist" && ls -l "${packages[@]}" SHA256SUMS)
