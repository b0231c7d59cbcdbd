#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format-16 makes of it under the root
# .clang-format, and lists those files. Run `clang-format-16 -i FILE` to fix one. Then checks that
# the layer drawing in docs/architecture.md still matches the includes, that the code writes one
# dialect (std:: integer types, named casts: scripts/check-dialect.py) and that clang-tidy finds
# nothing under the root .clang-tidy (scripts/check-tidy.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh format
formatter=clang-format-16
if ! command -v "$formatter" >/dev/null; then
    echo "check-format: $formatter is not installed (scripts/install-deps.sh format installs it)" >&2
    exit 1
fi

different=()
while IFS= read -r -d '' file; do
    if ! "$formatter" --dry-run --Werror "$file" >/dev/null 2>&1; then
        different+=("$file")
    fi
done < <(git ls-files -z -- '*.h' '*.cpp')

if [ ${#different[@]} -ne 0 ]; then
    echo "check-format: these files differ from $formatter's formatting:" >&2
    printf '  %s\n' "${different[@]}" >&2
    exit 1
fi
echo "check-format: every C++ file is formatted"
python3 scripts/check-layers.py
python3 scripts/check-dialect.py
scripts/check-tidy.sh
