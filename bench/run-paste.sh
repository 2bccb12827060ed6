#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a paste benchmark on a private Xvfb with openbox and on the tests' headless sway (when
# the build has its fixture), stopping them afterwards.
#   bench/run-paste.sh latency BUILD_DIR [RUNS]   paste latency on X11, then the drop's on both
#   bench/run-paste.sh stall BUILD_DIR [RUNS]     the event loop's longest stall during a paste
set -euo pipefail
mode=${1:?latency or stall}
build=$(cd "${2:?build directory}" && pwd)
case $mode in
    latency) runs=${3:-200} ;;
    stall) runs=${3:-50} ;;
    *)
        echo "unknown mode: $mode (latency or stall)" >&2
        exit 2
        ;;
esac
# shellcheck source-path=SCRIPTDIR source=displayservers.sh
source "$(dirname "$0")/displayservers.sh"
start_x11
target=$build/bench/paste_target
# Each figure is printed even when a run before it lost a paste; the status says so.
failed=0
if [ "$mode" = latency ]; then
    "$build/bench/bench_paste_latency" "$target" "$runs" || failed=1
    # A drop takes a second or so: fewer of them.
    runs=$((runs < 50 ? runs : 50))
    both=bench_drop_latency
else
    both=bench_paste_stall
fi
"$build/bench/$both" "$target" "$runs" || failed=1
if start_sway "$build"; then
    on_sway "$build/bench/$both" "$target" "$runs" || failed=1
fi
exit "$failed"
