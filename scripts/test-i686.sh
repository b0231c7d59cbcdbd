#!/usr/bin/env bash
# Builds everything as 32-bit x86 Linux code (the i686 preset) and runs it as such: every test,
# then the processing kernel tests once more on a processor with SSE2 only, then the 32-bit
# command-line host on the 32-bit plug-in (info, process compared bit for bit with the 64-bit
# host's output, validate). Where this machine cannot run a 32-bit program itself, everything
# runs under qemu-i386.
#
# The i386 libraries come from Debian's archive into a private sysroot (build/i686-sysroot) that
# scripts/cross-build.sh prepares; the system's packages and architectures stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build=$root/build/i686
source scripts/cross-build.sh
source scripts/cross-host-checks.sh

scripts/install-deps.sh build test i686
cross_sysroot_prepare i386
cross_emulator_choose i386
emulator=("${cross_emulator[@]}")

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

# The 32-bit host on the 32-bit plug-in, next to the 64-bit host on the 64-bit plug-in: what it
# reads through the 144-byte record, the samples it writes and the validation battery.
echo "== the 32-bit host on the 32-bit plug-in"
cross_check_host "$build"

echo "i686: build ${build_seconds} s, test suite ${test_seconds} s (2 jobs${emulator:+, under qemu-i386})"
if [ "$failures" -ne 0 ]; then
    echo "$failures i686 check(s) failed" >&2
    exit 1
fi
echo "i686: every test and host check passed as 32-bit code"
