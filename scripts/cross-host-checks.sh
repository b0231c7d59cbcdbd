# Sourced after cross-build.sh by the scripts that test a build for another processor
# (test-i686.sh, test-arm64.sh):
#
#   cross_check_host BUILD   the host and plug-in of BUILD beside the native release ones:
#                            info, process bit for bit, validate (calls the script's fail)

# The cross-built host on the cross-built plug-in, next to the machine's own release host and
# plug-in. Needs cross_emulator_choose first and a function fail MESSAGE in the calling script.
cross_check_host() {
    local build=$1
    local host=("${cross_emulator[@]}" "$build/host/brisolen-host") plugin=$build/Brisolen.so
    local native_host=$cross_root/build/release/host/brisolen-host
    local native_plugin=$cross_root/build/release/Brisolen.so
    local work=$build/host-checks
    (cd "$cross_root" && cmake --preset release >/dev/null &&
        cmake --build --preset release -j 2 --target brisolen brisolen_host)
    rm -rf "$work"
    mkdir -p "$work"

    # info: the record and every answer as the cross-built host reads them; only the library's
    # path may differ from what the native host reads.
    if "${host[@]}" info "$plugin" >"$work/info.txt" &&
        "$native_host" info "$native_plugin" >"$work/info-native.txt"; then
        if diff <(grep -v '^library ' "$work/info.txt") <(grep -v '^library ' "$work/info-native.txt"); then
            cat "$work/info.txt"
        else
            fail "info differs between the cross-built and the native host"
        fi
    else
        fail "info"
    fi

    # process: the same input and settings give the same samples, bit for bit. The input is the
    # demo signal through the native plug-in, written as float samples.
    "$native_host" process "$native_plugin" "$work/input.wav" --subtype float \
        --param 0=0.95 --param 1=0.3 >/dev/null
    local settings=(
        "--param 0=0.9 --param 1=1.0"
        "--param 0=0.2 --param 1=0.97 --accumulate --block 333"
    )
    local setting options
    for setting in "${settings[@]}"; do
        read -ra options <<<"$setting"
        if "${host[@]}" process "$plugin" "$work/input.wav" "$work/out.wav" --subtype float \
            "${options[@]}" >/dev/null &&
            "$native_host" process "$native_plugin" "$work/input.wav" "$work/out-native.wav" \
                --subtype float "${options[@]}" >/dev/null; then
            python3 "$cross_root/scripts/compare-wav-samples.py" "$work/out.wav" \
                "$work/out-native.wav" ||
                fail "process $setting: the cross-built output differs from the native output"
        else
            fail "process $setting"
        fi
    done

    # validate: every check of the battery passes.
    "${host[@]}" validate "$plugin" || fail "validate"
}
