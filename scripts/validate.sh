#!/usr/bin/env bash
# Builds the plug-in and the command-line host in the release configuration and runs the host's
# validation battery against the plug-in. Extra arguments go to the validate command, for example
# --seed N to repeat an earlier run or --only texts to run one group.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stop-server.sh

scripts/install-deps.sh build test
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target brisolen brisolen_host

# The editor check in a real window needs an X server: without one, a virtual server of our own
# (Xvfb picks a free display and writes its number to the descriptor it is given).
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    display_file=$(mktemp)
    Xvfb -displayfd 3 -noreset -nolisten tcp 3>"$display_file" 2>/dev/null &
    xvfb_pid=$!
    trap 'stop_server "$xvfb_pid"; rm -f "$display_file"' EXIT
    for _ in $(seq 100); do
        [ -s "$display_file" ] && break
        sleep 0.1
    done
    if [ -s "$display_file" ]; then
        export DISPLAY=:$(head -n1 "$display_file")
    fi
fi
build/release/host/brisolen-host validate build/release/Brisolen.so "$@"
