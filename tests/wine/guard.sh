#!/bin/sh
# Runs one test command of the Wine run that setup.sh prepared.
#
# The command's output goes to a file, never to the pipe that ctest reads:
# a program that Wine starts by itself (its installers, say) inherits the
# standard handles of the Windows program that caused it, and a pipe held open
# by such a grandchild would keep ctest waiting for the end of output long
# after the test itself has finished. The file is printed once the command
# ends.
#
# The command gets LIMIT seconds, scaled on a loaded machine (see below). On
# a timeout the guard names the processes of the test still alive (the
# command and all it started), ends them by PID, and fails.
#
# Usage: guard.sh BUILD_DIR LIMIT COMMAND [ARGS...]
build=$1
limit=$2
shift 2
envfile="$build/wine-run.env"
if [ ! -f "$envfile" ]; then
    echo "guard: no Wine run prepared ($envfile missing); run the wine_setup test first" >&2
    exit 1
fi
set -a
. "$envfile"
set +a
. "$(dirname "$0")/procs.sh"

# On a machine shared with other work, everything runs slower: the limit is
# multiplied by TARVEN_TIMEOUT_SCALE, or else by the load per core (1 to 5).
scale=${TARVEN_TIMEOUT_SCALE:-}
if [ -z "$scale" ]; then
    load=$(cut -d' ' -f1 /proc/loadavg)
    cores=$(nproc)
    scale=$(awk -v l="$load" -v c="$cores" 'BEGIN { s = int(l / c + 0.999); if (s < 1) s = 1; if (s > 5) s = 5; print s }')
fi
seconds=$((limit * scale))

log=$(mktemp "$TARVEN_RUN_DIR/output.XXXXXX")
report="$log.timeout"
# Marks the command and everything it starts, so that a timeout finds them.
# It begins with the run's folder name, so that a teardown ends the processes
# of its own run only, never those of other runs on the machine.
token="$(basename "$TARVEN_RUN_DIR")-$(basename "$log")-$$"

# The command runs in a process group of its own, so that a timeout can end
# it with everything it started.
env TARVEN_GUARD_TOKEN="$token" setsid "$@" >"$log" 2>&1 </dev/null &
pid=$!

# The watchdog: when the time is up it names what the command has alive, ends
# the command's group, then any process it started elsewhere.
(
    i=0
    while [ $i -lt "$seconds" ]; do
        sleep 1
        kill -0 "$pid" 2>/dev/null || exit 0
        i=$((i + 1))
    done
    left=$(pids_with "TARVEN_GUARD_TOKEN=$token")
    echo "guard: timed out after $seconds s (limit $limit s x $scale): $*"
    echo "guard: processes of this test still alive, now ended:"
    # shellcheck disable=SC2086
    describe_pids $left
    kill -s TERM -- -"$pid" 2>/dev/null
    # shellcheck disable=SC2086
    end_pids $left
    kill -s KILL -- -"$pid" 2>/dev/null
) >"$report" 2>&1 &
watchdog=$!

wait "$pid"
rc=$?
kill "$watchdog" 2>/dev/null
wait "$watchdog" 2>/dev/null
cat "$log"
if [ -s "$report" ]; then
    cat "$report"
    rc=124
fi
rm -f "$log" "$report"
exit $rc
