#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the picker latency benchmark on a private Xvfb with openbox, and on the tests' headless
# sway when the build has its fixture, stopping them afterwards.
#   bench/run-picker-latency.sh BUILD_DIR [RUNS [ADDON_CONF]]
# With ADDON_CONF (our fcitx5 addon's description in the build tree) every measurement runs
# again with fcitx5 and the addon on a private bus, the pick going through the addon, and the
# 1,000 keys typed through fcitx5 with and without the addon follow. A table of the picks'
# medians and 90th percentiles closes the output.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
runs=${2:-30}
addon=${3:-}
private_bus=(dbus-run-session "--config-file=$(cd "$(dirname "$0")/.." && pwd)/tests/desktop/privatebus.conf" --)
# shellcheck source-path=SCRIPTDIR source=displayservers.sh
source "$(dirname "$0")/displayservers.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"; bench_stop_servers' EXIT

# Runs the benchmark, its figures shown as they come and kept in $out/NAME.
measure() {
    local name=$1
    shift
    "$@" | tee "$out/$name"
}

start_x11
# Each figure is printed even when a run before it lost a pick; the status says so.
failed=0
measure x11 "$build/bench/bench_picker_latency" "$build/bench/paste_target" \
    "$build/src/app/picoran" "$runs" || failed=1
if [ -n "$addon" ]; then
    measure x11-addon "${private_bus[@]}" env PICORAN_BENCH_FCITX5_ADDON="$addon" \
        "$build/bench/bench_picker_latency" "$build/bench/paste_target" \
        "$build/src/app/picoran" "$runs" || failed=1
fi
if start_sway "$build"; then
    measure sway on_sway "$build/bench/bench_picker_latency" "$build/bench/paste_target" \
        "$build/src/app/picoran" "$runs" || failed=1
    if [ -n "$addon" ]; then
        measure sway-addon on_sway "${private_bus[@]}" env PICORAN_BENCH_FCITX5_ADDON="$addon" \
            "$build/bench/bench_picker_latency" "$build/bench/paste_target" \
            "$build/src/app/picoran" "$runs" || failed=1
    fi
fi
if [ -n "$addon" ]; then
    measure keys env LC_ALL=C.UTF-8 "${private_bus[@]}" "$build/bench/bench_fcitx5_keys" \
        "$addon" || failed=1
fi

# One row per pick row of each run: "median M ms ... p90 P" as the benchmark prints them.
summary_row() {
    local label=$1 file=$2 pattern=$3
    [ -f "$file" ] || return 0
    awk -v label="$label" -v pattern="$pattern" 'index($0, pattern) == 1 {
        for (i = 1; i <= NF; ++i) {
            if ($i == "median") median = $(i + 1)
            if ($i == "p90") p90 = $(i + 1)
        }
        printf "%-44s median %6s ms  p90 %6s ms  %s %s %s\n", label, median, p90, $(NF - 2), $(NF - 1), $NF
    }' "$file"
}
echo
echo "pick -> face arrived in the field"
summary_row "X11, clipboard and keys" "$out/x11" "key 1/2 -> face arrived"
summary_row "X11, through the addon" "$out/x11-addon" "key 1/2 -> arrived through"
summary_row "sway, clipboard and keys, field typed in" "$out/sway" "pick -> face arrived"
summary_row "sway, clipboard and keys, field only clicked" "$out/sway" "  ... into a field only"
summary_row "sway, through the addon, field typed in" "$out/sway-addon" "pick -> arrived through"
summary_row "sway, through the addon, field only clicked" "$out/sway-addon" "  ... into a field only"
if [ -f "$out/keys" ]; then
    grep -E "^(with|without) the addon" "$out/keys" | sed 's/^/1,000 keys through fcitx5, /'
fi
exit "$failed"
