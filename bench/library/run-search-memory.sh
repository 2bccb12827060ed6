#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Resident memory of the running program before the picker first opens, once it is open,
# and after its first search, on a private Xvfb with openbox.
#   bench/library/run-search-memory.sh BUILD_DIR [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build directory}" && pwd)
runs=${2:-5}
state=$(mktemp -d)
xserver=$here/../../tests/desktop/xserver.sh
program=$build/src/app/picoran
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    "$xserver" stop "$state"
    rm -rf "$state"
}
trap cleanup EXIT
"$xserver" start "$state"
export DISPLAY=$(cat "$state/display") LC_ALL=C.UTF-8
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
# Waits until the resident size stops changing (the event loop has settled).
settled() {
    local last=0 now
    for _ in $(seq 50); do
        now=$(rss "$1")
        [ "$now" = "$last" ] && { echo "$now"; return; }
        last=$now
        sleep 0.2
    done
    echo "$now"
}
for run in $(seq "$runs"); do
    home=$state/run$run
    mkdir -p "$home/config" "$home/runtime"
    chmod 700 "$home/runtime"
    export XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
    "$program" >/dev/null 2>&1 &
    pid=$!
    sleep 2
    before=$(settled "$pid")
    "$program" --pick
    sleep 1
    opened=$(settled "$pid")
    xdotool type --delay 40 "${QUERY:-warai}"
    sleep 0.5
    searched=$(settled "$pid")
    echo "run $run: before ${before} kB, picker open ${opened} kB (+$((opened - before))), after the first search ${searched} kB (+$((searched - opened)) over open, +$((searched - before)) over before)"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
done
