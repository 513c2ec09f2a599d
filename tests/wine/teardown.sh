#!/bin/sh
# Ends the Wine run that setup.sh prepared: its processes by PID, its
# wineserver, its display and its folders. Never chooses a process by name:
# processes are told apart by their environment (procs.sh). Reports every
# process it had to end beyond the run's own services and Wine's.
# Usage: teardown.sh BUILD_DIR
build=$1
envfile="$build/wine-run.env"
[ -f "$envfile" ] || exit 0
# Not exported: this script's own helper processes must not look like the run's.
. "$envfile"
. "$(dirname "$0")/procs.sh"

# The run's own services, which are expected to be alive.
[ -n "${WEB_PID:-}" ] && end_pids "$WEB_PID"
[ -n "${SLEEPER_PID:-}" ] && end_pids "$SLEEPER_PID"

# Anything a test of this run started (it carries the test's mark, which
# begins with the run's folder name, see guard.sh) should have ended with its
# test. Other runs on the machine are theirs to end.
left=""
[ -n "${TARVEN_RUN_DIR:-}" ] && left=$(pids_with "TARVEN_GUARD_TOKEN=$(basename "$TARVEN_RUN_DIR")-.*")
if [ -n "$left" ]; then
    echo "teardown: ending processes that tests left alive:"
    # shellcheck disable=SC2086
    describe_pids $left
    # shellcheck disable=SC2086
    end_pids $left
fi
if [ -d "${WINEPREFIX:-/nonexistent}" ]; then
    # The prefix's server, and with it Wine's own services of this run.
    WINEPREFIX=$WINEPREFIX timeout 20 wineserver -k 2>/dev/null
    WINEPREFIX=$WINEPREFIX timeout 20 wineserver -w 2>/dev/null
    stray=$(pids_with "WINEPREFIX=$WINEPREFIX")
    if [ -n "$stray" ]; then
        echo "teardown: still alive after the wineserver ended, killed:"
        # shellcheck disable=SC2086
        describe_pids $stray
        # shellcheck disable=SC2086
        kill -9 $stray 2>/dev/null
    fi
fi
[ -n "${XVFB_PID:-}" ] && end_pids "$XVFB_PID"
case "${TARVEN_RUN_DIR:-}" in
    /tmp/tarven-wine.*) rm -rf "$TARVEN_RUN_DIR" ;;
esac
rm -f "$envfile"
echo "teardown: done"
