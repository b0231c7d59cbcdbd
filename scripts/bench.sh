#!/usr/bin/env bash
# Builds the optimised configuration with the benchmarks (the bench preset) and runs every
# benchmark; each prints the ratios it measured side by side against its targets at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build test
cmake --preset bench
cmake --build --preset bench -j "$(nproc)" --target midside_bench platform_bench editor_bench toolkit_bench x11_bench \
    instance_bench_foreign_host instance_bench_layer_host

for bench in midside/midside_bench platform/platform_bench gui/editor_bench gui/toolkit_bench; do
    echo "== $bench"
    # The fastest of a few repetitions: the machines are shared.
    "build/bench/bench/$bench" --benchmark_min_time=0.05 --benchmark_repetitions=3 "$@"
done

# The editor on an X server (a virtual one it starts itself): a timing program of its own.
echo "== display/x11_bench"
build/bench/bench/display/x11_bench

# What instances and loading and unloading the library cost a host's process, in a host without
# the layer and in one linked with it (each starts its own Xvfb).
for bench in instance_bench_foreign_host instance_bench_layer_host; do
    echo "== display/$bench"
    "build/bench/bench/display/$bench"
done
