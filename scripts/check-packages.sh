#!/usr/bin/env bash
# Builds the release packages and checks them as a user and a distributor would meet them:
#   - reproducible: a second build in other folders, with the compiler cache off so that every
#     object is compiled again, gives byte-identical packages;
#   - each archive holds exactly the files it should, the binaries of the right kind (the Linux
#     packages for this machine and for 64-bit ARM);
#   - `cmake --install --component plugin` installs the plug-in alone;
#   - this machine's .deb installs with dpkg, the installed host runs the installed plug-in from its
#     installed path, and removing the package leaves nothing of it behind.
# The packages of the first build stay in dist/.
#
# Installing the .deb changes the machine: run this as root (or with sudo) on a machine where the
# brisolen package is not installed; the script refuses to replace an installed one.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build windows package

if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
else
    sudo=
fi

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

check_root=build/package-check
rm -rf "$check_root"
mkdir -p "$check_root"

scripts/package.sh --build-root build/package --dist dist
CCACHE_DISABLE=1 scripts/package.sh --build-root "$check_root/second" --dist "$check_root/dist"

version=$(cat build/package/linux/version.txt)
linux_name=brisolen-$version-linux-$(uname -m)
tarball=dist/$linux_name.tar.gz
deb=dist/brisolen_${version}_$(dpkg --print-architecture).deb
arm64_name=brisolen-$version-linux-aarch64
arm64_tarball=dist/$arm64_name.tar.gz
arm64_deb=dist/brisolen_${version}_arm64.deb
zip=dist/brisolen-$version-windows.zip
for file in "$tarball" "$deb" "$arm64_tarball" "$arm64_deb" "$zip" dist/SHA256SUMS; do
    [ -f "$file" ] || { echo "FAIL: package.sh did not write $file" >&2; exit 1; }
done

# ---- Reproducibility.
(cd dist && sha256sum --check --quiet SHA256SUMS) || fail "dist/SHA256SUMS does not match the packages"
if cmp -s dist/SHA256SUMS "$check_root/dist/SHA256SUMS"; then
    echo "reproducible: both builds gave identical packages"
    cat dist/SHA256SUMS
else
    fail "the two builds' packages differ:"
    diff dist/SHA256SUMS "$check_root/dist/SHA256SUMS" >&2 || true
    # Name the members that differ, to show where the difference comes from.
    for build in build/package "$check_root/second"; do
        (cd "$build/staging" && find . -type f -exec sha256sum {} + | sort -k2) >"$build.members"
    done
    diff build/package.members "$check_root/second.members" >&2 || true
fi

# ---- File lists.
expect_list() {
    local what=$1 expected=$2 actual=$3
    if [ "$expected" != "$actual" ]; then
        fail "$what holds other files than it should:"
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") >&2 || true
    else
        echo "file list of $what as expected"
    fi
}

deb_list="./
./usr/
./usr/bin/
./usr/bin/brisolen-host
./usr/lib/
./usr/lib/brisolen/
./usr/lib/brisolen/Brisolen.so
./usr/share/
./usr/share/doc/
./usr/share/doc/brisolen/
./usr/share/doc/brisolen/LICENSE
./usr/share/doc/brisolen/README.md
./usr/share/doc/brisolen/copyright"
deb_files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t)

# The Linux packages of one architecture: their file lists, the machine their binaries are built
# for, the .deb's architecture, version and dependencies.
# check_linux_packages NAME TARBALL DEB DEB-ARCH READELF-MACHINE
check_linux_packages() {
    local name=$1 tar=$2 package=$3 arch=$4 machine=$5
    expect_list "$tar" "$name/
$name/Brisolen.so
$name/LICENSE
$name/README.md
$name/brisolen-host" "$(tar -tzf "$tar")"
    expect_list "$package" "$deb_list" "$(dpkg-deb --fsys-tarfile "$package" | tar -t)"

    local unpacked=$check_root/unpacked-$arch file field
    rm -rf "$unpacked"
    mkdir -p "$unpacked/tar" "$unpacked/deb"
    tar -xzf "$tar" -C "$unpacked/tar"
    dpkg-deb -x "$package" "$unpacked/deb"
    for file in "$unpacked/tar/$name/Brisolen.so" "$unpacked/tar/$name/brisolen-host" \
        "$unpacked/deb/usr/lib/brisolen/Brisolen.so" "$unpacked/deb/usr/bin/brisolen-host"; do
        readelf -h "$file" | grep -qE "Machine: +$machine\$" ||
            fail "${file#"$unpacked"/} of $arch is built for $(readelf -h "$file" | sed -n 's/ *Machine: *//p')"
    done
    field=$(dpkg-deb --field "$package" Architecture)
    [ "$field" = "$arch" ] || fail "$package is for the architecture $field"
    field=$(dpkg-deb --field "$package" Version)
    [ "$field" = "$version" ] || fail "$package's version is $field"
    # The host links libsndfile and the plug-in libfreetype: both must have reached the
    # dependencies.
    local dependency depends
    depends=$(dpkg-deb --field "$package" Depends)
    for dependency in libc6 libsndfile1 libfreetype6; do
        grep -qE "(^|, )$dependency( |,|$)" <<<"$depends" ||
            fail "$package does not depend on $dependency: $depends"
    done
    echo "$arch packages: $machine binaries, depends on $depends"
}
check_linux_packages "$linux_name" "$tarball" "$deb" "$(dpkg --print-architecture)" \
    "$(readelf -h /bin/sh | sed -n 's/ *Machine: *//p')"
check_linux_packages "$arm64_name" "$arm64_tarball" "$arm64_deb" arm64 AArch64

expect_list "$zip" "Brisolen/32-bit/Brisolen.dll
Brisolen/64-bit/Brisolen.dll
Brisolen/LICENSE
Brisolen/README.md" "$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip")"

# Each folder of the zip holds the DLL of its architecture, with the project's version.
unpacked=$check_root/unpacked
mkdir -p "$unpacked"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$unpacked"
for bits in 32 64; do
    dll=$unpacked/Brisolen/$bits-bit/Brisolen.dll
    machine=$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
(pe,) = struct.unpack_from("<I", data, 0x3C)
(machine,) = struct.unpack_from("<H", data, pe + 4)
print({0x14C: "32", 0x8664: "64"}.get(machine, hex(machine)))' "$dll")
    [ "$machine" = "$bits" ] || fail "$bits-bit/Brisolen.dll is built for machine $machine"
    python3 scripts/check-dll-resources.py "$dll" "$version" >/dev/null ||
        fail "$bits-bit/Brisolen.dll does not carry the resources of version $version"
done

# ---- The plug-in component alone.
component_root=$check_root/component
cmake --install build/package/linux --component plugin --prefix "$component_root" >/dev/null
expect_list "cmake --install --component plugin" "lib/brisolen/Brisolen.so" \
    "$(cd "$component_root" && find . -mindepth 1 -not -type d | sed 's|^\./||' | sort)"

# ---- Install, run and remove this machine's .deb (the arm64 one cannot be installed here).
package_status() {
    dpkg-query -W -f='${db:Status-Status}' brisolen 2>/dev/null || true
}
if [ -n "$(package_status)" ] && [ "$(package_status)" != not-installed ]; then
    fail "the brisolen package is already installed here; not replacing it"
    echo "$failures package check(s) failed" >&2
    exit 1
fi

# dpkg takes a lock that other package installs on the machine may hold for a while.
dpkg_waiting() {
    local attempt output
    for attempt in $(seq 1 60); do
        if output=$($sudo dpkg "$@" 2>&1); then
            printf '%s\n' "$output"
            return 0
        fi
        if ! grep -q "lock" <<<"$output"; then
            printf '%s\n' "$output" >&2
            return 1
        fi
        sleep 5
    done
    printf '%s\n' "$output" >&2
    return 1
}

# The package's own paths: its files, and its folders that do not exist before it is installed.
owned=()
while IFS= read -r entry; do
    path=${entry#.}
    path=${path%/}
    [ -n "$path" ] || continue
    if [[ $entry == */ ]] && [ -e "$path" ]; then
        continue
    fi
    if [ -e "$path" ]; then
        fail "$path exists before the package is installed"
    fi
    owned+=("$path")
done <<<"$deb_files"

if dpkg_waiting --install "$deb" >/dev/null; then
    echo "installed $deb"
    for path in "${owned[@]}"; do
        if [ ! -e "$path" ]; then
            fail "$path is missing after installing the package"
        fi
    done
    host_version=$(/usr/bin/brisolen-host --version) || true
    [ "$host_version" = "brisolen-host $version" ] ||
        fail "the installed host says '$host_version', not 'brisolen-host $version'"
    if info=$(/usr/bin/brisolen-host info /usr/lib/brisolen/Brisolen.so 2>&1); then
        grep -qE '^library +/usr/lib/brisolen/Brisolen\.so$' <<<"$info" &&
            grep -qE '^effect name +"Brisolen"$' <<<"$info" &&
            grep -qE '^parameters +2$' <<<"$info" ||
            fail "brisolen-host info on the installed plug-in printed: $info"
        echo "the installed host runs the installed plug-in"
    else
        fail "brisolen-host info on the installed plug-in failed: $info"
    fi
    dpkg_waiting --purge brisolen >/dev/null || fail "dpkg could not remove the package"
    if [ -n "$(package_status)" ] && [ "$(package_status)" != not-installed ]; then
        fail "the package is still known to dpkg after removing it: $(package_status)"
    fi
    left=0
    for path in "${owned[@]}"; do
        if [ -e "$path" ]; then
            fail "$path is left after removing the package"
            left=1
        fi
    done
    [ "$left" -ne 0 ] || echo "removed the package; nothing of it is left"
else
    fail "dpkg could not install $deb"
    # A failed install can leave the package unpacked; do not leave it on the machine.
    dpkg_waiting --purge brisolen >/dev/null || true
fi

echo "package sizes:"
stat -c '  %n: %s bytes' "$tarball" "$deb" "$arm64_tarball" "$arm64_deb" "$zip"

if [ "$failures" -ne 0 ]; then
    echo "$failures package check(s) failed" >&2
    exit 1
fi
echo "packages: reproducible, complete, and the .deb installs, runs and removes cleanly"
