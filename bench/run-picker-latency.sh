#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the picker latency benchmark on a private Xvfb with openbox, and on the tests' headless
# sway when the build has its fixture, stopping them afterwards.
#   bench/run-picker-latency.sh BUILD_DIR [RUNS [ADDON_CONF]]
# With ADDON_CONF (our fcitx5 addon's description in the build tree) every measurement runs
# again with fcitx5 and the addon on a private bus, the pick going through the addon.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
runs=${2:-30}
addon=${3:-}
private_bus=(dbus-run-session "--config-file=$(cd "$(dirname "$0")/.." && pwd)/tests/desktop/privatebus.conf" --)
# shellcheck source-path=SCRIPTDIR source=displayservers.sh
source "$(dirname "$0")/displayservers.sh"
start_x11
# Each figure is printed even when a run before it lost a pick; the status says so.
failed=0
"$build/bench/bench_picker_latency" "$build/bench/paste_target" "$build/src/app/picoran" "$runs" ||
    failed=1
if [ -n "$addon" ]; then
    "${private_bus[@]}" env PICORAN_BENCH_FCITX5_ADDON="$addon" "$build/bench/bench_picker_latency" \
        "$build/bench/paste_target" "$build/src/app/picoran" "$runs" || failed=1
fi
if start_sway "$build"; then
    on_sway "$build/bench/bench_picker_latency" "$build/bench/paste_target" \
        "$build/src/app/picoran" "$runs" || failed=1
    if [ -n "$addon" ]; then
        on_sway "${private_bus[@]}" env PICORAN_BENCH_FCITX5_ADDON="$addon" \
            "$build/bench/bench_picker_latency" "$build/bench/paste_target" \
            "$build/src/app/picoran" "$runs" || failed=1
    fi
fi
exit "$failed"
