#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the picker latency benchmark on a private Xvfb with openbox, and on the tests' headless
# sway when the build has its fixture, stopping them afterwards.
#   bench/run-picker-latency.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
runs=${2:-30}
# shellcheck source-path=SCRIPTDIR source=displayservers.sh
source "$(dirname "$0")/displayservers.sh"
start_x11
# Each figure is printed even when a run before it lost a pick; the status says so.
failed=0
"$build/bench/bench_picker_latency" "$build/bench/paste_target" "$build/src/app/picoran" "$runs" ||
    failed=1
if start_sway "$build"; then
    on_sway "$build/bench/bench_picker_latency" "$build/bench/paste_target" \
        "$build/src/app/picoran" "$runs" || failed=1
fi
exit "$failed"
