#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on the X server that xserver.sh started: x11run.sh DIR COMMAND...
# Fails, never skips, when there is no server.
set -euo pipefail
dir=${1:?state directory}
shift
[ -s "$dir/display" ] || { echo "x11run.sh: no X server recorded in $dir" >&2; exit 1; }
DISPLAY=$(cat "$dir/display")
export DISPLAY
xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null || { echo "x11run.sh: $DISPLAY is gone" >&2; exit 1; }
export QT_QPA_PLATFORM=xcb
exec "$@"
