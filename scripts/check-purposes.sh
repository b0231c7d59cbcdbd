#!/usr/bin/env bash
# Fails when a script runs a tool, or builds a configuration, whose packages the purposes it asks
# scripts/install-deps.sh for do not install. The README's first command installs the Linux build
# alone, so a script that leans on what another script happened to install works in CI (which
# installs everything) and fails on a new user's machine.
#
#   scripts/check-purposes.sh [SCRIPT...]   (default: every scripts/*.sh and .ci/run)
set -euo pipefail
cd "$(dirname "$0")/.."

# What a script may use, as an extended regular expression matched against its lines (comments
# left out), and the packages it takes. Tools of the base system (dpkg, apt-get, coreutils, git)
# need no rule.
rules=$(
    cat <<'EOF'
cmake ninja-build                           | (^|[^-[:alnum:]_])(cmake|ctest)([^-[:alnum:]_]|$)
g++ pkg-config libsndfile1-dev libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev libxcb1-dev fonts-liberation | --preset[ =]"?(release|bench|dev|asan|tsan|fuzz)\b|cmake -S
libgtest-dev libgmock-dev                   | --preset[ =]"?(dev|asan|tsan|release-tests)\b
libbenchmark-dev                            | --preset[ =]"?(dev|bench)\b
libxcb-xtest0-dev                           | --preset[ =]"?(dev|bench|asan|tsan|release-tests)\b
xvfb fonts-dejavu-core locales              | ctest --preset[ =]"?(dev|asan|tsan|release-tests)\b
xvfb                                        | \bXvfb\b|x11_bench
locales                                     | \bvalidate\b|\blocaledef\b
g++                                         | (^|[^-[:alnum:]_])(g\+\+|gcc)([^-[:alnum:]_+]|$)
binutils                                    | (^|[^-$[:alnum:]_])(readelf|objdump|nm|strip) -
pkg-config                                  | \bpkg-config\b
python3                                     | \bpython3\b
dpkg-dev                                    | \bdpkg-(shlibdeps|architecture|gencontrol|buildpackage)\b
clang libclang-rt-14-dev                    | (^|[^-[:alnum:]_])clang(\+\+)?([^-[:alnum:]_]|$)|--preset[ =]"?fuzz\b
clang-format-16                             | \bclang-format-16\b
clang-tidy                                  | \bclang-tidy\b
g++-i686-linux-gnu                          | \bi686-linux-gnu-|--preset[ =]"?i686\b|linux-i686\.cmake
qemu-user                                   | \bqemu-(i386|aarch64|arm)\b|--preset[ =]"?(i686|aarch64)\b
g++-mingw-w64-i686-posix binutils-mingw-w64-i686 | \bi686-w64-mingw32|\bwin32\b|mingw-i686\.cmake
g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 | \bx86_64-w64-mingw32|\bwin64\b|mingw-x86_64\.cmake
wine64                                      | (^|[^-[:alnum:]_:])(wine64|wineserver|wineboot)\b|/usr/lib/wine/
g++-aarch64-linux-gnu                       | \baarch64-linux-gnu-|--preset[ =]"?aarch64\b|linux-aarch64\.cmake
qemu-system-x86                             | \bqemu-system-(x86_64|i386)\b
mmdebstrap                                  | \bmmdebstrap\b
e2fsprogs                                   | \b(mkfs\.ext[234]|mke2fs|e2fsck|debugfs)\b
EOF
)

if [ $# -eq 0 ]; then
    set -- scripts/*.sh .ci/run
fi

failures=0
checked=0
for script in "$@"; do
    case $script in
    scripts/install-deps.sh | scripts/check-purposes.sh) continue ;;
    esac
    # A library of shell functions that scripts source counts as part of each of them.
    if [ "$script" != .ci/run ] && [ ! -x "$script" ]; then
        continue
    fi
    # The script's code without its comments, with the code of the scripts it sources.
    sourced=$(grep -oE '^[[:space:]]*(source|\.)[[:space:]]+scripts/[[:alnum:]_-]+\.sh' "$script" |
        awk '{print $2}' || true)
    # shellcheck disable=SC2086 # one path a word
    code=$(cat "$script" $sourced | sed -E -e 's/^[[:space:]]*#.*$//' -e 's/[[:space:]]#[^"'\'']*$//')

    # The purposes it asks for, on its lines that run scripts/install-deps.sh.
    purposes=$(grep -E '^[[:space:]]*scripts/install-deps\.sh([[:space:]]|$)' <<<"$code" |
        sed -E 's|^[[:space:]]*scripts/install-deps\.sh||' | tr ' ' '\n' | grep . || true)
    if grep -qE '^[[:space:]]*scripts/install-deps\.sh[[:space:]]*$' <<<"$code"; then
        purposes=$(printf '%s\nbuild' "$purposes" | grep .)
    fi
    # shellcheck disable=SC2086 # one word a purpose
    if ! provided=$(scripts/install-deps.sh --list $purposes 2>&1); then
        echo "FAIL: $script asks for purposes install-deps.sh does not know: $provided" >&2
        failures=$((failures + 1))
        continue
    fi
    [ -n "$purposes" ] || provided=

    while IFS='|' read -r needed pattern; do
        pattern=$(sed -E 's/^[[:space:]]+|[[:space:]]+$//g' <<<"$pattern")
        status=0
        use=$(grep -m1 -E -e "$pattern" <<<"$code") || status=$?
        [ "$status" -ne 1 ] || continue
        [ "$status" -eq 0 ] || { echo "check-purposes: bad rule: $pattern" >&2; exit 2; }
        use=$(sed -E 's/^[[:space:]]+//' <<<"$use")
        for package in $needed; do
            if ! grep -qxF "$package" <<<"$provided"; then
                echo "FAIL: $script needs $package for: $use" >&2
                echo "      but its purposes (${purposes//$'\n'/ }) do not install it" >&2
                [ -n "$purposes" ] || echo "      (it does not run scripts/install-deps.sh)" >&2
                failures=$((failures + 1))
            fi
        done
    done <<<"$rules"
    checked=$((checked + 1))
done

if [ "$failures" -ne 0 ]; then
    echo "check-purposes: $failures missing package(s); add the purpose to the script's" \
        "scripts/install-deps.sh line, or the package to the purpose" >&2
    exit 1
fi
echo "check-purposes: the $checked scripts ask for every package they use"
