#!/usr/bin/env bash
# Runs the paste latency benchmark on a private Xvfb with openbox, stopping them afterwards.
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
"$build/bench/bench_paste_latency" "$build/bench/paste_target" "$runs"
"$build/bench/bench_drop_latency" "$build/bench/paste_target" "$((runs < 50 ? runs : 50))"
