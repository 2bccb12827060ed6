#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on the compositor that waylandserver.sh started: waylandrun.sh DIR COMMAND...
# As root it runs as the compositor's test user. Fails, never skips, when there is no
# compositor. XDG_RUNTIME_DIR is set, but tests may point it elsewhere: WAYLAND_DISPLAY and
# SWAYSOCK are absolute paths, so clients find the compositor all the same.
set -euo pipefail
dir=${1:?state directory}
shift
for f in wayland swaysock runtime; do
    [ -s "$dir/$f" ] || { echo "waylandrun.sh: no compositor recorded in $dir" >&2; exit 1; }
done
WAYLAND_DISPLAY=$(cat "$dir/wayland")
SWAYSOCK=$(cat "$dir/swaysock")
XDG_RUNTIME_DIR=$(cat "$dir/runtime")
HOME=$XDG_RUNTIME_DIR/home
export WAYLAND_DISPLAY SWAYSOCK XDG_RUNTIME_DIR HOME
swaymsg -t get_version >/dev/null || { echo "waylandrun.sh: the compositor is gone" >&2; exit 1; }
export QT_QPA_PLATFORM=wayland
unset DISPLAY
lifetime=${PICORAN_WAYLAND_TEST_LIFETIME:-300}
if [ -s "$dir/user" ]; then
    user=$(cat "$dir/user")
    program=$(command -v "$1") || { echo "waylandrun.sh: no $1" >&2; exit 1; }
    setpriv "--reuid=$user" "--regid=$user" --init-groups test -x "$program" ||
        { echo "waylandrun.sh: $user cannot run $1" >&2; exit 1; }
    exec timeout --kill-after=10 "$lifetime" \
        setpriv "--reuid=$user" "--regid=$user" --init-groups "$@"
fi
exec timeout --kill-after=10 "$lifetime" "$@"
