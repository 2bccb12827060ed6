#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the picker latency benchmark on a private Xvfb with openbox, stopping them afterwards.
#   bench/run-picker-latency.sh BUILD_DIR [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build directory}" && pwd)
runs=${2:-30}
state=$(mktemp -d)
xserver=$here/../tests/desktop/xserver.sh
trap '"$xserver" stop "$state"; rm -rf "$state"' EXIT
"$xserver" start "$state"
export DISPLAY=$(cat "$state/display") QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
"$build/bench/bench_picker_latency" "$build/bench/paste_target" "$build/src/app/picoran" "$runs"
