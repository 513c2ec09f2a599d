#!/bin/sh
# Builds tarven.exe and starts it under Wine on the current X display.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target tarven
if [ -z "${DISPLAY:-}" ]; then
    echo "run: no X display (DISPLAY is not set); start one, or copy build/windows/tarven.exe to Windows" >&2
    exit 1
fi
exec env WINEDLLOVERRIDES="mscoree=" wine build/windows/tarven.exe
