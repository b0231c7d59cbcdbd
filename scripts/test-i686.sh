#!/usr/bin/env bash
# Builds everything as 32-bit x86 Linux code (the i686 preset) and runs it as such: every test,
# then the processing kernel tests once more on a processor with SSE2 only, then the 32-bit
# command-line host on the 32-bit plug-in (info, process compared bit for bit with the 64-bit
# host's output, validate). Where this machine cannot run a 32-bit program itself, everything
# runs under qemu-i386.
#
# The i386 libraries come from Debian's archive into a private sysroot (build/i686-sysroot),
# through apt with a private state of its own: the system's package architectures, its package
# lists and its installed packages stay as they are. The sysroot is kept between runs and made
# again only when the package list below changes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# The i386 packages the build and the tests need; apt brings their dependencies along.
sysroot_packages=(
    libc6-dev libstdc++6
    libgtest-dev
    libsndfile1-dev
    libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev
    # The editor in hosts' X11 windows.
    libxcb1-dev
    # The emulated programs see the sysroot's font directories instead of the system's.
    fonts-liberation fonts-dejavu-core
)
# The shared libraries the programs load, by pkg-config name: only where all of them load as
# 32-bit code without the emulator do the tests run without it.
program_libraries=(freetype2 fontconfig libpng sndfile xcb)

build=$root/build/i686
sysroot=${BRISOLEN_I686_SYSROOT:-$root/build/i686-sysroot}
apt_state=$root/build/i686-apt
export BRISOLEN_I686_SYSROOT=$sysroot

scripts/install-deps.sh build test i686

staging=
cleanup() {
    if [ -n "$staging" ]; then
        rm -rf "$staging"
    fi
}
trap cleanup EXIT

# apt for i386 packages only, with its lists, downloads and (empty) record of installed packages
# under build/: the resolver then picks every dependency down to the C library.
apt_i386() {
    apt-get -q \
        -o APT::Architecture=i386 -o APT::Architectures::=i386 \
        -o APT::Install-Recommends=false \
        -o Dir::State="$apt_state/state" \
        -o Dir::State::Lists="$apt_state/lists" \
        -o Dir::State::status="$apt_state/state/status" \
        -o Dir::Cache="$apt_state/cache" \
        "$@"
}

prepare_sysroot() {
    local wanted
    wanted=$(printf '%s\n' "${sysroot_packages[@]}" | sort)
    if [ -f "$sysroot/.packages" ] && [ "$(cat "$sysroot/.packages")" = "$wanted" ]; then
        echo "i386 sysroot: up to date in $sysroot"
        return
    fi
    echo "i386 sysroot: preparing $sysroot"
    mkdir -p "$apt_state/state" "$apt_state/lists/partial" "$apt_state/cache/archives/partial"
    touch "$apt_state/state/status"
    apt_i386 update >/dev/null
    # An empty download cache first, so that it then holds exactly the packages apt chose.
    apt_i386 clean
    apt_i386 install -y --download-only "${sysroot_packages[@]}" >/dev/null
    local debs=("$apt_state"/cache/archives/*.deb)

    # Unpacked beside the old sysroot and swapped in whole, so that a failure leaves no half.
    staging=$(mktemp -d "$sysroot.new.XXXXXX")
    local deb
    for deb in "${debs[@]}"; do
        dpkg-deb -x "$deb" "$staging"
    done
    # Links to absolute paths (libz.so, for one) would point out of the sysroot: make them point
    # to the same file inside it.
    local link
    while IFS= read -r -d '' link; do
        ln -sfnr "$staging$(readlink "$link")" "$link"
    done < <(find "$staging" -type l -lname '/*' -print0)
    # The sysroot's own loader cache: with the system's, the emulated loader would find another
    # build of the C library and hang in the first thread it starts.
    echo 'include /etc/ld.so.conf.d/*.conf' >"$staging/etc/ld.so.conf"
    ldconfig -r "$staging"
    printf '%s\n' "$wanted" >"$staging/.packages"
    rm -rf "$sysroot"
    mv "$staging" "$sysroot"
    staging=
    echo "i386 sysroot: ${#debs[@]} packages unpacked"
}

prepare_sysroot

# Where the machine runs a 32-bit program with those libraries by itself (a kernel that runs
# 32-bit code, and the libraries installed for i386), the tests run directly; elsewhere under
# qemu-i386 with the sysroot.
probe=$apt_state/probe
probe_links=$(PKG_CONFIG_SYSROOT_DIR=$sysroot \
    PKG_CONFIG_LIBDIR=$sysroot/usr/lib/i386-linux-gnu/pkgconfig:$sysroot/usr/share/pkgconfig \
    pkg-config --libs "${program_libraries[@]}")
printf '#include <string>\nint main() { return std::string("32").size() == 2 ? 0 : 1; }\n' |
    i686-linux-gnu-g++ --sysroot="$sysroot" -x c++ - -o "$probe" -Wl,--no-as-needed $probe_links
if "$probe" 2>/dev/null; then
    emulator=()
    echo "32-bit programs run natively on this machine: no emulator"
else
    emulator=("$(command -v qemu-i386)" -L "$sysroot")
    echo "32-bit programs run under ${emulator[*]}"
fi

cmake --preset i686 -DCMAKE_CROSSCOMPILING_EMULATOR="$(IFS=';' && echo "${emulator[*]}")" >/dev/null
started=$SECONDS
cmake --build --preset i686 -j 2
build_seconds=$((SECONDS - started))

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for file in "$build/Brisolen.so" "$build/host/brisolen-host"; do
    readelf -h "$file" | grep -q 'Class:.*ELF32' && readelf -h "$file" | grep -q 'Machine:.*80386' ||
        fail "$file is not 32-bit x86 code"
done

started=$SECONDS
ctest --preset i686 -j 2 || fail "the test suite as 32-bit code"
test_seconds=$((SECONDS - started))

# The processing kernels once more on a processor with SSE2 only, so that the SSE2 kernels are the
# dispatched ones (qemu's default processor offers AVX2).
if [ ${#emulator[@]} -gt 0 ]; then
    echo "== kernel tests on an SSE2-only processor"
    kernel_log=$build/kernels-sse2.log
    if QEMU_CPU=core2duo-v1 "${emulator[@]}" "$build/tests/midside/midside_kernels_test" \
        >"$kernel_log" 2>&1; then
        grep -q 'avx is not supported by this processor' "$kernel_log" ||
            fail "the SSE2-only processor still offered AVX; see $kernel_log"
        grep -E '^\[  (PASSED|SKIPPED|FAILED) +\] [0-9]+ test' "$kernel_log"
    else
        cat "$kernel_log"
        fail "the kernel tests on an SSE2-only processor"
    fi
else
    echo "== kernel tests on an SSE2-only processor: skipped (they need the emulator's processor models)"
fi

# The 32-bit host on the 32-bit plug-in, next to the 64-bit host on the 64-bit plug-in.
echo "== the 32-bit host on the 32-bit plug-in"
cmake --preset release >/dev/null
cmake --build --preset release -j 2 --target brisolen brisolen_host
host32=("${emulator[@]}" "$build/host/brisolen-host")
plugin32=$build/Brisolen.so
host64=$root/build/release/host/brisolen-host
plugin64=$root/build/release/Brisolen.so
work=$build/host-checks
rm -rf "$work"
mkdir -p "$work"

# info: the record and every answer read by a 32-bit host through the 144-byte record; only the
# library's path may differ from what the 64-bit host reads.
if "${host32[@]}" info "$plugin32" >"$work/info32.txt" && "$host64" info "$plugin64" >"$work/info64.txt"; then
    if diff <(grep -v '^library ' "$work/info32.txt") <(grep -v '^library ' "$work/info64.txt"); then
        cat "$work/info32.txt"
    else
        fail "info differs between the 32-bit and the 64-bit host"
    fi
else
    fail "info"
fi

# process: the same input and settings give the same samples, bit for bit. The input is the demo
# signal through the 64-bit plug-in, written as float samples.
"$host64" process "$plugin64" "$work/input.wav" --subtype float --param 0=0.95 --param 1=0.3 >/dev/null
settings=(
    "--param 0=0.9 --param 1=1.0"
    "--param 0=0.2 --param 1=0.97 --accumulate --block 333"
)
for setting in "${settings[@]}"; do
    read -ra options <<<"$setting"
    if "${host32[@]}" process "$plugin32" "$work/input.wav" "$work/out32.wav" --subtype float \
        "${options[@]}" >/dev/null &&
        "$host64" process "$plugin64" "$work/input.wav" "$work/out64.wav" --subtype float \
            "${options[@]}" >/dev/null; then
        python3 scripts/compare-wav-samples.py "$work/out32.wav" "$work/out64.wav" ||
            fail "process $setting: the 32-bit output differs from the 64-bit output"
    else
        fail "process $setting"
    fi
done

# validate: every check of the battery passes for the 32-bit plug-in in a 32-bit host.
"${host32[@]}" validate "$plugin32" || fail "validate"

echo "i686: build ${build_seconds} s, test suite ${test_seconds} s (2 jobs${emulator:+, under qemu-i386})"
if [ "$failures" -ne 0 ]; then
    echo "$failures i686 check(s) failed" >&2
    exit 1
fi
echo "i686: every test and host check passed as 32-bit code"
