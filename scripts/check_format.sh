#!/bin/sh
# Fails, naming each file, when a C++ source differs from .clang-format.
# Usage: sh scripts/check_format.sh          # check
#        sh scripts/check_format.sh --fix    # reformat in place
set -u
cd "$(dirname "$0")/.."
files=$(find app base browser capture detect favorites imaging resources state tools bench fuzz tests \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.inc' \) 2>/dev/null | sort)
if [ "${1:-}" = "--fix" ]; then
    # shellcheck disable=SC2086
    clang-format -i $files
    exit 0
fi
bad=0
for f in $files; do
    if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
        echo "format: $f differs from .clang-format (sh scripts/check_format.sh --fix)"
        bad=$((bad + 1))
    fi
done
echo "format: $(echo "$files" | wc -w) files, $bad differ"
[ "$bad" -eq 0 ]
