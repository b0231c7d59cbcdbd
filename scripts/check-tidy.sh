#!/usr/bin/env bash
# Runs clang-tidy with the root .clang-tidy (named casts, the identifier naming convention, a
# ceiling on cognitive complexity) on the tree's C++ files and fails on any finding, which it
# prints once each. The compile commands come from a configure-only build directory, build/tidy.
# The Windows test host (tests/windows/) compiles only against the system's own Windows headers;
# scripts/check-dialect.py covers its casts and types.
#
#   scripts/check-tidy.sh [FILE...]   (default: every tracked .cpp file)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh format build test
build=build/tidy
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRISOLEN_TESTS=ON \
    -DBRISOLEN_BENCH=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

if [ $# -eq 0 ]; then
    mapfile -t files < <(git ls-files -- '*.cpp' | grep -v '^tests/windows/')
else
    files=("$@")
fi

# A file the build does not compile (the fuzz targets) gets the flags of its nearest neighbour.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
printf '%s\0' "${files[@]}" |
    xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$build" --quiet >"$output" 2>/dev/null ||
    status=$?

# A header's findings come once from every file that includes it.
findings=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$output" |
    sed -E "s|^$PWD/||; s|[^/ ]+/\.\./||g" | sort -u || true)
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
    echo "check-tidy: clang-tidy findings (see .clang-tidy):" >&2
    if [ -n "$findings" ]; then
        echo "$findings" >&2
    else
        cat "$output" >&2
    fi
    exit 1
fi
echo "check-tidy: clang-tidy finds nothing in ${#files[@]} files"
