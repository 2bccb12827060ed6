#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts or stops a private X server (Xvfb) with a window manager (openbox) for the X11 tests.
#   xserver.sh start DIR   starts both on a free display, writes its name to DIR/display
#   xserver.sh stop DIR    stops whatever DIR records; harmless when nothing runs
# Xvfb picks the free display number itself (-displayfd), so parallel runs never collide.
set -uo pipefail

cmd=${1:?start or stop}
dir=${2:?state directory}
# Both run under timeout(1), so an interrupted run cannot leave them behind for ever.
lifetime=${PICORAN_X11_LIFETIME:-3600}

stop() {
    [ -f "$dir/pids" ] || return 0
    local pids
    pids=$(cat "$dir/pids")
    # shellcheck disable=SC2086
    kill $pids 2>/dev/null
    for _ in $(seq 50); do
        # shellcheck disable=SC2086
        kill -0 $pids 2>/dev/null || break
        sleep 0.1
    done
    # shellcheck disable=SC2086
    kill -9 $pids 2>/dev/null
    rm -f "$dir/pids" "$dir/display"
    return 0
}

fail() {
    echo "xserver.sh: $*" >&2
    for log in "$dir"/xvfb.log "$dir"/openbox.log; do
        [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
    done
    stop
    exit 1
}

case "$cmd" in
stop)
    stop
    exit 0
    ;;
start) ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac

mkdir -p "$dir" || exit 1
stop
rm -f "$dir/displayno"
for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (tools/deps.sh installs it)"
done

# Every child gets its own output files and no terminal: CTest waits for the setup test's
# pipes to close, so nothing that outlives this script may hold them.
timeout "$lifetime" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$dir/displayno" </dev/null >"$dir/xvfb.log" 2>&1 &
xvfb=$!
echo "$xvfb" >"$dir/pids"

for _ in $(seq 300); do
    [ -s "$dir/displayno" ] && break
    kill -0 "$xvfb" 2>/dev/null || fail "Xvfb exited"
    sleep 0.1
done
[ -s "$dir/displayno" ] || fail "Xvfb did not come up within 30 s"
display=":$(tr -d '[:space:]' <"$dir/displayno")"

DISPLAY=$display timeout "$lifetime" openbox --sm-disable </dev/null >"$dir/openbox.log" 2>&1 &
wm=$!
echo "$xvfb $wm" >"$dir/pids"

# The window manager is ready once it has announced itself on the root window.
for _ in $(seq 300); do
    DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    kill -0 "$wm" 2>/dev/null || fail "openbox exited"
    sleep 0.1
done
DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
    fail "openbox did not come up within 30 s"

echo "$display" >"$dir/display"
echo "X server $display with openbox is up"
