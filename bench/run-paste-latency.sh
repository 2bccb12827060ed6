#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the paste and drop latency benchmarks on a private Xvfb with openbox, and the drop on
# the tests' headless sway, stopping them afterwards.
#   bench/run-paste-latency.sh BUILD_DIR [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build directory}" && pwd)
runs=${2:-200}
state=$(mktemp -d)
xserver=$here/../tests/desktop/xserver.sh
trap '"$xserver" stop "$state"; rm -rf "$state"' EXIT
"$xserver" start "$state"
export DISPLAY=$(cat "$state/display") QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
# Each figure is printed even when a run before it lost a paste; the status says so.
failed=0
"$build/bench/bench_paste_latency" "$build/bench/paste_target" "$runs" || failed=1
drops=$((runs < 50 ? runs : 50))
"$build/bench/bench_drop_latency" "$build/bench/paste_target" "$drops" || failed=1
# The drop on Wayland, on the tests' headless compositor, when the build has its fixture.
wayland=$here/../tests/wayland
if [ -x "$build/tests/wayland/pointer_driver" ]; then
    wstate=$(mktemp -d)
    chmod 755 "$wstate"
    trap '"$xserver" stop "$state"; rm -rf "$state"; "$wayland/waylandserver.sh" stop "$wstate"; rm -rf "$wstate"' EXIT
    "$wayland/waylandserver.sh" start "$wstate"
    "$wayland/waylandrun.sh" "$wstate" "$build/bench/bench_drop_latency" \
        "$build/bench/paste_target" "$drops" || failed=1
fi
exit "$failed"
