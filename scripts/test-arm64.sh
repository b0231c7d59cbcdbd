#!/usr/bin/env bash
# Builds everything for 64-bit ARM Linux (the aarch64 preset) and runs it as such: every test,
# the X11 ones against this machine's Xvfb included, the processing benchmark (to show that it
# runs: emulated times say nothing), then the arm64 command-line host on the arm64 plug-in (info,
# process compared bit for bit with the x86-64 host's output, validate). Where this machine cannot
# run arm64 programs itself, everything runs under qemu-aarch64.
#
# The arm64 libraries come from Debian's archive into a private sysroot (build/aarch64-sysroot)
# that scripts/cross-build.sh prepares; the system's packages and architectures stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build/aarch64
source scripts/cross-build.sh
source scripts/cross-host-checks.sh

scripts/install-deps.sh build test arm64
cross_sysroot_prepare arm64
cross_emulator_choose arm64
emulator=("${cross_emulator[@]}")

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cmake --preset aarch64 -DCMAKE_CROSSCOMPILING_EMULATOR="$(IFS=';' && echo "${emulator[*]}")" >/dev/null
started=$SECONDS
cmake --build --preset aarch64 -j 2
build_seconds=$((SECONDS - started))

for file in "$build/Brisolen.so" "$build/host/brisolen-host"; do
    readelf -h "$file" | grep -q 'Class:.*ELF64' && readelf -h "$file" | grep -q 'Machine:.*AArch64' ||
        fail "$file is not 64-bit ARM code"
done
# The formula rounds after every operation: a fused multiply-add anywhere in the library would
# round once for two (the build forbids the compiler to contract them).
fused=$(aarch64-linux-gnu-objdump -d --no-show-raw-insn "$build/Brisolen.so" |
    grep -cE '\s(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls)\s' || true)
[ "$fused" -eq 0 ] || fail "the library holds $fused fused multiply-add instructions"

started=$SECONDS
ctest --preset aarch64 -j 2 || fail "the test suite as arm64 code"
test_seconds=$((SECONDS - started))

# The processing benchmark runs each benchmark briefly; only that it runs and what it dispatched
# is shown, since emulated times are no measure of the processor's.
echo "== the processing benchmark as arm64 code"
bench_log=$build/midside-bench.log
if "${emulator[@]}" "$build/bench/midside/midside_bench" --benchmark_min_time=0.001 \
    >"$bench_log" 2>&1; then
    grep '^instruction set dispatched' "$bench_log"
    ran=$(sed 's/\x1b\[[0-9;]*m//g' "$bench_log" | grep -cE '^[a-zA-Z_]+/[0-9]+ ' || true)
    [ "$ran" -gt 0 ] || fail "the processing benchmark ran no benchmark"
    echo "$ran benchmarks ran (times in $bench_log)"
else
    cat "$bench_log"
    fail "the processing benchmark"
fi

echo "== the arm64 host on the arm64 plug-in"
cross_check_host "$build"

echo "aarch64: build ${build_seconds} s, test suite ${test_seconds} s (2 jobs${emulator:+, under qemu-aarch64})"
if [ "$failures" -ne 0 ]; then
    echo "$failures aarch64 check(s) failed" >&2
    exit 1
fi
echo "aarch64: every test and host check passed as 64-bit ARM code"
