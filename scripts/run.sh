#!/bin/sh
# Builds tarven.exe and starts it under Wine on the current X display, with
# the web server of its home, help and close pages on a loopback port of its
# own (47680, apart from the tests' server); the server ends with the program.
#   sh scripts/run.sh          the viewer as a user gets it; under Wine here the
#                              browser area stays white, since Wine has no
#                              HTML engine on these machines
#   sh scripts/run.sh --demo   also shows a stereo pair of a small scene over
#                              the browser area, so the upper half shows it
#                              composed live and the keys act on it
set -eu
cd "$(dirname "$0")/.."
demo=""
case "${1:-}" in
    --demo) demo=--demo ;;
    "") ;;
    *) echo "usage: sh scripts/run.sh [--demo]" >&2; exit 2 ;;
esac
sh scripts/install-deps.sh
if [ -z "${DISPLAY:-}" ]; then
    echo "run: no X display (DISPLAY is not set); start one, or copy build/windows/tarven.exe to Windows" >&2
    exit 1
fi
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target tarven_run tarven-inspect
host=$(sed -n 's/^TARVEN_RUN_HOST:STRING=//p' build/windows/CMakeCache.txt)
port=${host##*:}
# Wine has no HTML engine or .NET runtime here: do not let it offer their installers.
export WINEDLLOVERRIDES="mscoree=;mshtml="
export WINEDEBUG="${WINEDEBUG:--all}"
exec python3 scripts/run_viewer.py --exe build/windows/run/tarven.exe \
    --inspect build/windows/tests/tarven-inspect.exe --port "$port" --web-root web $demo
