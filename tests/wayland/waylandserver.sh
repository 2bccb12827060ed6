#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts or stops a private headless sway for the Wayland tests.
#   waylandserver.sh start DIR   starts it, writes what clients need into DIR:
#                                wayland (socket path), swaysock, runtime, user
#   waylandserver.sh stop DIR    stops whatever DIR records; harmless when nothing runs
# sway refuses to run as root, so as root the compositor and every test client run as an
# unprivileged user made for the tests (waylandrun.sh drops to it too).
set -uo pipefail

cmd=${1:?start or stop}
dir=${2:?state directory}
here=$(cd "$(dirname "$0")" && pwd)
# sway runs under timeout(1), so an interrupted run cannot leave it behind for ever.
lifetime=${PICORAN_WAYLAND_LIFETIME:-3600}
test_user=${PICORAN_WAYLAND_USER:-picoran-test}

stop() {
    if [ -f "$dir/pid" ]; then
        local pid
        pid=$(cat "$dir/pid")
        kill "$pid" 2>/dev/null
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null
    fi
    if [ -f "$dir/runtime" ]; then
        local runtime
        runtime=$(cat "$dir/runtime")
        case "$runtime" in /tmp/picoran-wayland.*) rm -rf "$runtime" ;; esac
    fi
    rm -f "$dir/pid" "$dir/wayland" "$dir/swaysock" "$dir/runtime" "$dir/user"
    return 0
}

fail() {
    echo "waylandserver.sh: $*" >&2
    [ -s "$dir/sway.log" ] && { echo "--- $dir/sway.log" >&2; tail -n 30 "$dir/sway.log" >&2; }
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
for tool in sway swaymsg wl-copy wl-paste grim timeout setpriv; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (tools/deps.sh installs it)"
done

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    "$here/testuser.sh" "$test_user" || fail "cannot create the user $test_user"
    as_user=(setpriv "--reuid=$test_user" "--regid=$test_user" --init-groups)
    # The clients run from the build tree: the test user must reach it.
    "${as_user[@]}" test -r "$dir" -a -x "$dir" ||
        fail "$test_user cannot read $dir; make the build tree readable by others (chmod o+rx)"
fi

runtime=$(mktemp -d /tmp/picoran-wayland.XXXXXX) || fail "cannot make a runtime folder"
echo "$runtime" >"$dir/runtime"
mkdir "$runtime/home"
if ((${#as_user[@]})); then
    chown -R "$test_user:$test_user" "$runtime" || fail "cannot give $runtime to $test_user"
    echo "$test_user" >"$dir/user"
fi
chmod 0700 "$runtime"

# No terminal and output files of its own: CTest waits for the setup test's pipes to close,
# so nothing that outlives this script may hold them.
timeout "$lifetime" "${as_user[@]}" env -i PATH="$PATH" HOME="$runtime/home" \
    XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
    sway --config "$here/sway.config" </dev/null >"$dir/sway.log" 2>&1 &
echo $! >"$dir/pid"

# Ready once its IPC socket answers and the output has its size.
socket=
for _ in $(seq 300); do
    kill -0 "$(cat "$dir/pid")" 2>/dev/null || fail "sway exited"
    socket=$(find "$runtime" -maxdepth 1 -name 'sway-ipc.*.sock' -print -quit)
    if [ -n "$socket" ] &&
        swaymsg -s "$socket" -t get_outputs 2>/dev/null | grep -q '"width": 1280'; then
        break
    fi
    socket=
    sleep 0.1
done
[ -n "$socket" ] || fail "sway did not come up within 30 s"
# A config error would leave a message bar over the output and the tests' places off.
! grep -q "Error(s) loading config" "$dir/sway.log" || fail "sway did not take tests/wayland/sway.config"
display=$(find "$runtime" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' -print -quit)
[ -S "$display" ] || fail "sway made no Wayland socket in $runtime"

echo "$display" >"$dir/wayland"
echo "$socket" >"$dir/swaysock"
echo "headless sway is up on $display"
