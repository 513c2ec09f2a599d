#!/bin/sh
# Runs clang-tidy with the repo's .clang-tidy over the program's portable
# sources and the tools, as the native build compiles them; fails on any finding.
# Usage: sh scripts/check_tidy.sh [NATIVE_BUILD_DIR]   (default build/native)
set -u
cd "$(dirname "$0")/.."
build="${1:-build/native}"
if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy: no $build/compile_commands.json (configure the native preset first)" >&2
    exit 1
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
run-clang-tidy -quiet -j "${TIDY_JOBS:-2}" -p "$build" \
    "$PWD/(app|base|capture|detect|favorites|imaging|state|tools)/[a-z0-9_]+\\.cpp\$" >"$out" 2>&1
status=$?
grep -E '(warning|error): ' "$out" | sed 's/\x1b\[[0-9;]*m//g' | sort -u
findings=$(grep -cE '(warning|error): ' "$out")
echo "tidy: $findings finding(s)"
[ "$status" -eq 0 ] && [ "$findings" -eq 0 ]
