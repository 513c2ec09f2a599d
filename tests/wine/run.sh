#!/bin/sh
# Runs a test program under the Wine run prepared by setup.sh.
# Usage: run.sh BUILD_DIR PROGRAM.exe [ARGS...]
build=$1
shift
envfile="$build/wine-run.env"
if [ ! -f "$envfile" ]; then
    echo "run: no Wine run prepared ($envfile missing); run the wine_setup test first" >&2
    exit 1
fi
set -a
. "$envfile"
set +a
exec wine "$@"
