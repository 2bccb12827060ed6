#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the start-up benchmark on a private Xvfb with openbox, stopping them afterwards.
#   bench/startup/run-startup.sh BUILD_DIR TITLE [RUNS]
# TITLE is the main window's, "ピコラン顔文字" and the version.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build directory}" && pwd)
title=${2:?main window title}
runs=${3:-21}
state=$(mktemp -d)
xserver=$here/../../tests/desktop/xserver.sh
trap '"$xserver" stop "$state"; rm -rf "$state"' EXIT
"$xserver" start "$state"
DISPLAY=$(cat "$state/display") LC_ALL=C.UTF-8 \
    "$build/bench/startup/startup_bench" "$build/src/app/picoran" "$title" \
    "$build/bench/startup/startup_baseline" "baseline" "$runs"
