#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the confirmation-box memory benchmark on a private Xvfb with openbox, in each mode.
#   bench/boxmemory/run-box-memory.sh BUILD_DIR [COUNT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build directory}" && pwd)
count=${2:-500}
state=$(mktemp -d)
xserver=$here/../../tests/desktop/xserver.sh
trap '"$xserver" stop "$state"; rm -rf "$state"' EXIT
"$xserver" start "$state"
# Its own runtime folder: a running copy of the program must not hold the instance lock.
mkdir -m 0700 "$state/runtime"
for mode in box bulk program; do
    DISPLAY=$(cat "$state/display") XDG_RUNTIME_DIR=$state/runtime LC_ALL=C.UTF-8 \
        QT_QPA_PLATFORM=xcb "$build/bench/boxmemory/box_memory" "$mode" "$count"
done
