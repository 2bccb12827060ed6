#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the paste stall benchmark on a private Xvfb with openbox and on the tests' headless
# sway (when the build has its fixture), stopping them afterwards.
#   bench/run-paste-stall.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
runs=${2:-50}
# shellcheck source-path=SCRIPTDIR source=displayservers.sh
source "$(dirname "$0")/displayservers.sh"
start_x11
# Each figure is printed even when a run before it lost a paste; the status says so.
failed=0
"$build/bench/bench_paste_stall" "$build/bench/paste_target" "$runs" || failed=1
if start_sway "$build"; then
    on_sway "$build/bench/bench_paste_stall" \
        "$build/bench/paste_target" "$runs" || failed=1
fi
exit "$failed"
