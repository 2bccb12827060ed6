#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Memory of the running program before the picker first opens, once it is open, and after
# its first search, on a private Xvfb with openbox. For each stage: resident size (RSS),
# proportional size (PSS), private dirty pages (what the program alone holds), the heap,
# and the clean file-backed pages (libraries and fonts, shared with the page cache).
#   bench/library/run-search-memory.sh BUILD_DIR [RUNS]
# QUERY sets what is typed (default "warai").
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
        [ "$now" = "$last" ] && return
        last=$now
        sleep 0.2
    done
}
# One line of figures in kB: rss pss private_dirty heap fonts file_clean other_anon
figures() {
    awk '
        /^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : ""; next }
        /^Rss:/ { rss += $2; if (name == "[heap]") heap += $2
                  if (name ~ /\.(ttf|otf|ttc|pfb)$/) fonts += $2 }
        /^Pss:/ { pss += $2 }
        /^Private_Dirty:/ { dirty += $2; if (name != "[heap]") otherDirty += $2 }
        /^(Shared|Private)_Clean:/ { if (name ~ /^\//) clean += $2 }
        END { print rss, pss, dirty, heap, fonts, clean, otherDirty }' "/proc/$1/smaps"
}
show() {
    local -a now=($2) base=($3)
    printf '  %-22s rss %6d (%+5d)  pss %6d (%+5d)  private dirty %5d (%+5d): heap %5d (%+5d), other %4d (%+4d)  clean file-backed %6d (%+5d), of it fonts %5d (%+4d)\n' \
        "$1" "${now[0]}" $((now[0] - base[0])) "${now[1]}" $((now[1] - base[1])) \
        "${now[2]}" $((now[2] - base[2])) "${now[3]}" $((now[3] - base[3])) \
        "${now[6]}" $((now[6] - base[6])) "${now[5]}" $((now[5] - base[5])) \
        "${now[4]}" $((now[4] - base[4]))
}
echo "figures in kB; in brackets the change from before the picker opened"
for run in $(seq "$runs"); do
    home=$state/run$run
    mkdir -p "$home/config" "$home/runtime"
    chmod 700 "$home/runtime"
    export XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
    "$program" >/dev/null 2>&1 &
    pid=$!
    sleep 2
    settled "$pid"
    before=$(figures "$pid")
    "$program" --pick
    sleep 1
    settled "$pid"
    opened=$(figures "$pid")
    xdotool type --delay 40 "${QUERY:-warai}"
    sleep 0.5
    settled "$pid"
    searched=$(figures "$pid")
    echo "run $run:"
    show "before" "$before" "$before"
    show "picker open" "$opened" "$before"
    show "after the first search" "$searched" "$before"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
done
