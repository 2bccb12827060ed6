#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start to first frame on a private headless sway, on a session bus without a portal and on
# fresh buses whose portal the bus must first start (the tests' stand-in portal, taking
# PORTAL_MS to come up as a portal started with the session does), one bus a run.
#   bench/startup/run-startup-wayland.sh BUILD_DIR TITLE [RUNS] [PORTAL_MS] [PROGRAM]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build directory}" && pwd)
title=${2:?main window title}
runs=${3:-15}
portal_ms=${4:-400}
program=${5:-$build/src/app/picoran}
bench=$build/bench/startup/startup_wayland_bench
portal=$build/tests/desktop/fake_portal
[ -x "$portal" ] || { echo "run-startup-wayland.sh: build the tests first ($portal)" >&2; exit 1; }
server=$here/../../tests/wayland/waylandserver.sh
state=$(mktemp -d)
work=$(mktemp -d)
chmod o+rx "$state"
trap '"$server" stop "$state"; rm -rf "$state" "$work"' EXIT
"$server" start "$state" >/dev/null

mkdir -p "$work/services" "$work/config" "$work/runtime"
chmod 0700 "$work/runtime"
bus() { # bus FILE [SERVICE_DIR]
    {
        echo '<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"'
        echo ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">'
        echo '<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>'
        [ -n "${2:-}" ] && echo "<servicedir>$2</servicedir>"
        echo '<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>'
        echo '</busconfig>'
    } >"$1"
}
bus "$work/none.conf"
bus "$work/portal.conf" "$work/services"
printf '[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=%s --register-delay %s\n' \
    "$portal" "$portal_ms" >"$work/services/org.freedesktop.portal.Desktop.service"

export WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland LC_ALL=C.UTF-8
WAYLAND_DISPLAY=$(cat "$state/wayland")
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime XDG_CURRENT_DESKTOP=sway
unset DISPLAY

median() { # of the lines that are a number of milliseconds
    grep -E "^[0-9]+([.][0-9]+)?$" | sort -n | awk '{ v[NR] = $1 }
        END {
            m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            q1 = int((NR - 1) / 4 + 0.5) + 1; q3 = int(3 * (NR - 1) / 4 + 0.5) + 1
            printf "  median %.1f ms (quartiles %.1f-%.1f), %d runs\n", m, v[q1], v[q3], NR
        }'
}

# One fresh bus a run, with or without the portal: a portal the bus started stays up.
runs_on() { # runs_on BUS_CONFIG
    for _ in $(seq "$runs"); do
        # shellcheck disable=SC2016
        dbus-run-session --config-file="$1" -- sh -c '
            "$0" "$1" "$2" 1
            pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus \
                  /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
                  string:org.freedesktop.portal.Desktop 2>/dev/null | awk "/uint32/ {print \$2}")
            [ -z "$pid" ] || kill "$pid"' "$bench" "$program" "$title" 2>/dev/null
    done | median
}

# A first start writes the store, as a normal second start finds it.
dbus-run-session --config-file="$work/none.conf" -- "$bench" "$program" "$title" 1 >/dev/null
echo "fresh session bus without a portal:"
runs_on "$work/none.conf"
echo "fresh session bus, portal started by the bus (${portal_ms} ms to come up):"
runs_on "$work/portal.conf"
