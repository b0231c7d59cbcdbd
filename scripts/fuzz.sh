#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them.
#
#   scripts/fuzz.sh [SECONDS]      (default 60) a short run on a copy of each seed corpus, so the
#                                  corpus in the repository does not grow: fuzz_bitmaps gets
#                                  SECONDS, the two opcode targets (fuzz_opcodes, the fast one
#                                  without the editor, and fuzz_editor) share SECONDS between them.
#   scripts/fuzz.sh --long HOURS   a long run: HOURS in all, shared equally among the targets;
#                                  afterwards the inputs that reached new code are merged into
#                                  fuzz/corpus/TARGET, ready to commit.
#
# Crash inputs are kept in build/fuzz/runs/TARGET/artifacts; the script prints totals and exits
# non-zero when any target found one.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: scripts/fuzz.sh [SECONDS] | scripts/fuzz.sh --long HOURS" >&2
    exit 2
}

targets=(fuzz_opcodes fuzz_editor fuzz_bitmaps)
long=0
if [ "${1:-}" = "--long" ]; then
    long=1
    hours=${2:-}
    if ! [[ "$hours" =~ ^[0-9]+([.][0-9]+)?$ ]] || [ "$(awk "BEGIN {print ($hours > 0)}")" != 1 ]; then
        usage
    fi
    each=$(awk "BEGIN {printf \"%d\", $hours * 3600 / ${#targets[@]}}")
    declare -A budget=([fuzz_opcodes]=$each [fuzz_editor]=$each [fuzz_bitmaps]=$each)
else
    seconds=${1:-60}
    if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]] || [ $# -gt 1 ]; then
        usage
    fi
    half=$(((seconds + 1) / 2))
    declare -A budget=([fuzz_opcodes]=$half [fuzz_editor]=$half [fuzz_bitmaps]=$seconds)
fi

scripts/install-deps.sh build fuzz
if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ is missing (Debian packages clang and libclang-rt-14-dev)" >&2
    exit 1
fi

cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"

# A number from libFuzzer's final statistics.
final_stat() {
    sed -n "s/^stat::$1: *//p" "$2" | tail -n 1
}

failed=0
summary=()
total_runs=0
total_merged=0
for target in "${targets[@]}"; do
    run=build/fuzz/runs/$target
    corpus=fuzz/corpus/$target
    rm -rf "$run"
    mkdir -p "$run/corpus" "$run/artifacts"
    cp "$corpus"/* "$run/corpus/"
    echo "== $target: ${budget[$target]} s"
    status=0
    build/fuzz/fuzz/"$target" -max_total_time="${budget[$target]}" -timeout=30 \
        -print_final_stats=1 -artifact_prefix="$run/artifacts/" "$run/corpus" >"$run/log" 2>&1 ||
        status=$?
    runs=$(final_stat number_of_executed_units "$run/log")
    rate=$(final_stat average_exec_per_sec "$run/log")
    added=$(final_stat new_units_added "$run/log")
    rss=$(final_stat peak_rss_mb "$run/log")
    total_runs=$((total_runs + ${runs:-0}))
    line="$target: ${runs:-?} runs, ${rate:-?} exec/s, ${added:-?} new inputs, peak ${rss:-?} MB"
    if [ "$long" = 1 ] && [ "$status" -eq 0 ]; then
        before=$(find "$corpus" -type f | wc -l)
        build/fuzz/fuzz/"$target" -merge=1 "$corpus" "$run/corpus" >"$run/merge.log" 2>&1
        merged=$(($(find "$corpus" -type f | wc -l) - before))
        total_merged=$((total_merged + merged))
        line="$line, $merged merged into $corpus"
    fi
    if [ "$status" -ne 0 ]; then
        failed=1
        line="$line, FAILED (exit $status; see $run/log and $run/artifacts)"
        # The sanitizer's report and the name of the input that triggered it.
        grep -v '^#[0-9]' "$run/log" | tail -n 80
        for artifact in "$run"/artifacts/*; do
            if [ -e "$artifact" ]; then
                echo "reproduce with: build/fuzz/fuzz/$target $artifact"
            fi
        done
    fi
    echo "$line"
    summary+=("$line")
done

echo "== summary"
printf '%s\n' "${summary[@]}"
if [ "$long" = 1 ]; then
    echo "total: $total_runs runs, $total_merged input(s) merged into fuzz/corpus"
else
    echo "total: $total_runs runs"
fi
exit "$failed"
