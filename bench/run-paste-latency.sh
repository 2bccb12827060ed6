#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the paste and drop latency benchmarks on a private Xvfb with openbox, and the drop on
# the tests' headless sway, stopping them afterwards.
#   bench/run-paste-latency.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
runs=${2:-200}
# shellcheck source-path=SCRIPTDIR source=displayservers.sh
source "$(dirname "$0")/displayservers.sh"
start_x11
# Each figure is printed even when a run before it lost a paste; the status says so.
failed=0
"$build/bench/bench_paste_latency" "$build/bench/paste_target" "$runs" || failed=1
drops=$((runs < 50 ? runs : 50))
"$build/bench/bench_drop_latency" "$build/bench/paste_target" "$drops" || failed=1
# The drop on Wayland, on the tests' headless compositor, when the build has its fixture.
if start_sway "$build"; then
    on_sway "$build/bench/bench_drop_latency" "$build/bench/paste_target" "$drops" || failed=1
fi
exit "$failed"
