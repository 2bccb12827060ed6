# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the latency benchmarks' scripts: starts the display servers they measure on and
# stops whatever it started when the script exits.
#   start_x11          a private Xvfb with openbox; exports DISPLAY for what follows
#   start_sway BUILD   the tests' headless sway, when BUILD has its fixture; fails if not
#   on_sway COMMAND... runs a command on that compositor (as its user when run as root)
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bench_xserver=$bench_dir/../tests/desktop/xserver.sh
bench_wayland=$bench_dir/../tests/wayland
bench_x11_state=
bench_sway_state=

bench_stop_servers() {
    if [ -n "$bench_x11_state" ]; then
        "$bench_xserver" stop "$bench_x11_state"
        rm -rf "$bench_x11_state"
    fi
    if [ -n "$bench_sway_state" ]; then
        "$bench_wayland/waylandserver.sh" stop "$bench_sway_state"
        rm -rf "$bench_sway_state"
    fi
}
trap bench_stop_servers EXIT

start_x11() {
    bench_x11_state=$(mktemp -d)
    "$bench_xserver" start "$bench_x11_state"
    DISPLAY=$(cat "$bench_x11_state/display")
    export DISPLAY QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
}

start_sway() {
    [ -x "$1/tests/wayland/pointer_driver" ] || return 1
    bench_sway_state=$(mktemp -d)
    # Its test user must reach the compositor's state.
    chmod 755 "$bench_sway_state"
    "$bench_wayland/waylandserver.sh" start "$bench_sway_state"
}

on_sway() {
    LC_ALL=C.UTF-8 "$bench_wayland/waylandrun.sh" "$bench_sway_state" "$@"
}
