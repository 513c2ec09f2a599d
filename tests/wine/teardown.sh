#!/bin/sh
# Ends the Wine run that setup.sh prepared: its processes by PID, its
# wineserver, its display and its folders. Never kills anything by name.
# Usage: teardown.sh BUILD_DIR
build=$1
envfile="$build/wine-run.env"
[ -f "$envfile" ] || exit 0
set -a
. "$envfile"
set +a
[ -n "${WEB_PID:-}" ] && kill "$WEB_PID" 2>/dev/null
[ -n "${SLEEPER_PID:-}" ] && kill "$SLEEPER_PID" 2>/dev/null
if [ -d "${WINEPREFIX:-/nonexistent}" ]; then
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
fi
[ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
case "${TARVEN_RUN_DIR:-}" in
    /tmp/tarven-wine.*) rm -rf "$TARVEN_RUN_DIR" ;;
esac
rm -f "$envfile"
echo "teardown: done"
