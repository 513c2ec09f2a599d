# Shell functions over the processes of one Wine run, sourced by the run's
# scripts. Processes are told apart by their environment, never by name: every
# Wine process of the run inherits its WINEPREFIX, and every process that a
# test program starts, Wine's own installers among them, inherits the test's
# environment.

# Prints the PIDs of the processes whose environment holds a line that
# matches the basic regular expression, as a whole (VAR=VALUE, or VAR=.*).
pids_with() {
    for _dir in /proc/[0-9]*; do
        if { tr '\0' '\n' <"$_dir/environ"; } 2>/dev/null | grep -qx "$1"; then
            echo "${_dir#/proc/}"
        fi
    done
}

# One line per PID still alive: the PID and its command line.
describe_pids() {
    for _pid in "$@"; do
        _cmd=$({ tr '\0' ' ' <"/proc/$_pid/cmdline"; } 2>/dev/null)
        [ -n "$_cmd" ] && echo "  $_pid $_cmd"
    done
    return 0
}

# Ends the given PIDs: TERM, then KILL for any still alive after 2 s.
end_pids() {
    [ $# -gt 0 ] || return 0
    kill "$@" 2>/dev/null
    _i=0
    while [ $_i -lt 20 ]; do
        _alive=""
        for _pid in "$@"; do kill -0 "$_pid" 2>/dev/null && _alive="$_alive $_pid"; done
        [ -z "$_alive" ] && return 0
        sleep 0.1
        _i=$((_i + 1))
    done
    # shellcheck disable=SC2086
    kill -9 $_alive 2>/dev/null
    return 0
}
