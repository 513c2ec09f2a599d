#!/bin/sh
# Prepares one Wine run for the tests: a private temporary folder with its own
# WINEPREFIX and TMPDIR, a private Xvfb display, a long-lived Wine process (so
# each test program starts fast) and the loopback web server. Writes the
# settings to $1/wine-run.env for the tests and the teardown.
# Usage: setup.sh BUILD_DIR SOURCE_DIR WEB_PORT SLEEPER_EXE
set -eu
build=$1
source=$2
port=$3
sleeper=$4
envfile="$build/wine-run.env"

# A previous run that was cut short leaves its settings behind: clean it first.
if [ -f "$envfile" ]; then
    "$source/tests/wine/teardown.sh" "$build" || true
fi

run=$(mktemp -d /tmp/tarven-wine.XXXXXX)
mkdir -p "$run/tmp"

# A free display: no lock file, and Xvfb must actually start on it.
display=""
n=$(( ($$ % 400) + 100 ))
tries=0
while [ $tries -lt 50 ]; do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$run/xvfb.log" 2>&1 &
        xvfb_pid=$!
        i=0
        while [ $i -lt 50 ]; do
            if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then display=":$n"; break; fi
            if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
            sleep 0.1
            i=$((i + 1))
        done
        [ -n "$display" ] && break
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    n=$((n + 1))
    tries=$((tries + 1))
done
if [ -z "$display" ]; then
    echo "setup: could not start Xvfb on any display" >&2
    rm -rf "$run"
    exit 1
fi

cat >"$envfile" <<ENV
TARVEN_RUN_DIR=$run
WINEPREFIX=$run/prefix
TMPDIR=$run/tmp
DISPLAY=$display
WINEDEBUG=-all
WINEDLLOVERRIDES=mscoree=;mshtml=
XVFB_PID=$xvfb_pid
TARVEN_WEB_PORT=$port
ENV
set -a
. "$envfile"
set +a

echo "setup: display $DISPLAY, prefix $WINEPREFIX"
wineboot -i >"$run/wineboot.log" 2>&1 || { echo "setup: wineboot failed" >&2; cat "$run/wineboot.log" >&2; exit 1; }
# Without a window manager, hiding a captioned window otherwise waits 2 s.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# Wine has no HTML engine or .NET runtime here, and left to itself it starts
# their installers (control.exe appwiz.cpl install_gecko, install_mono) from
# whichever program loads the browser control. Such an installer waits for a
# person and inherits the test program's standard handles. The prefix is told
# that neither is wanted, in its registry as well as in the environment, so
# that no program of the run starts one.
wine reg add 'HKCU\Software\Wine\DllOverrides' /v mshtml /d '' /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\DllOverrides' /v mscoree /d '' /f >/dev/null 2>&1
wineserver -w

# One long-lived Wine process keeps the wineserver up between test programs.
nohup wine "$sleeper" sleep >"$run/sleeper.log" 2>&1 &
echo "SLEEPER_PID=$!" >>"$envfile"

# The loopback server of the program's web pages; it logs every request.
nohup python3 "$source/tests/e2e/web_server.py" --port "$port" --root "$source/web" \
    --log "$run/web.log" >"$run/web-server.log" 2>&1 &
echo "WEB_PID=$!" >>"$envfile"
i=0
while [ $i -lt 50 ] && ! grep -q listening "$run/web-server.log" 2>/dev/null; do sleep 0.1; i=$((i + 1)); done
if ! grep -q listening "$run/web-server.log"; then
    echo "setup: the web server did not start on port $port:" >&2
    cat "$run/web-server.log" >&2
    exit 1
fi
echo "setup: ready"
