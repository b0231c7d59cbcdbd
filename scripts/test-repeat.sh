#!/usr/bin/env bash
# Runs the tests where threads meet (host threads against the editor and the audio, the editor on
# an X server idled from the host's GUI thread and driven by synthetic input) many times in a row,
# under ThreadSanitizer and in the release build, with the load/unload cycles in the release build,
# and stops at the first failure. A test that fails only when the timing lines up fails here long
# before it fails a CI run by chance.
#
# Usage: scripts/test-repeat.sh [N]   (each test N times; default 50)
set -euo pipefail
cd "$(dirname "$0")/.."

repeats=${1:-50}
case "$repeats" in
'' | *[!0-9]* | 0)
    echo "usage: scripts/test-repeat.sh [N]  (N a positive count, default 50)" >&2
    exit 2
    ;;
esac

scripts/install-deps.sh build test
jobs=$(nproc)

# The X11 tests run one at a time (each starts its own Xvfb); the rest share the cores. The
# thousand open/close cycles of the in-memory editor run on one thread and take half a minute
# under the sanitizer: once per suite is enough for them.
threaded_labels='concurrency|editor|x11'
single_threaded='OpeningAndClosingAThousandTimes'
# The load/unload cycles meet the X server from two connections (the host's and the library's),
# whose order only the server decides; they run in the release build, where the races they can
# have are about that order, not about threads.
release_labels="$threaded_labels|unload"

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target concurrency_test editor_test x11_editor_test
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --preset tsan -j "$jobs" --repeat "until-fail:$repeats" -L "$threaded_labels" \
    -E "HostCommandTest|$single_threaded"

cmake --preset release-tests >/dev/null
cmake --build --preset release-tests -j "$jobs" --target concurrency_test editor_test x11_editor_test \
    x11_host_command_test unload_cycle_foreign_host_test unload_cycle_layer_host_test
ctest --preset release-tests -j "$jobs" --repeat "until-fail:$repeats" -L "$release_labels" \
    -E "$single_threaded"
