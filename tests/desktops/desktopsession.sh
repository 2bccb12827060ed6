#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A private headless GNOME or KDE Plasma session for the desktop tests.
#   desktopsession.sh start gnome|kde DIR DRIVER   starts it and records in DIR what clients
#                        need: desktop, runtime, user, wayland, bus, sysbus, log
#   desktopsession.sh stop DIR                     stops whatever DIR records
#   desktopsession.sh run DIR COMMAND...           runs COMMAND inside the session
# DRIVER is the tests' input driver (desktopdriver.py on GNOME, kwin_input_driver on KDE):
# the session gets one key tap through it before any client starts, as a real desktop has a
# keyboard from the start (without it GNOME refuses every selection until the first key).
# PICORAN_DESKTOP_KEYBOARD=0 leaves the tap out, for the tests of a seat without a keyboard.
# Each session has its own system bus, session bus and runtime folder; as root everything
# runs as the tests' unprivileged user.
set -uo pipefail

cmd=${1:?start, stop or run}
here=$(cd "$(dirname "$0")" && pwd)
lifetime=${PICORAN_DESKTOP_LIFETIME:-3600}
test_user=${PICORAN_WAYLAND_USER:-picoran-test}

# Everything the session started, found by its runtime folder: the buses start services
# (the portals, dconf, the settings daemon) that are not our children.
session_processes() {
    local runtime=$1 p
    for p in /proc/[0-9]*; do
        p=${p#/proc/}
        [ "$p" = $$ ] && continue
        tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qxF "XDG_RUNTIME_DIR=$runtime/rt" &&
            echo "$p"
    done
}

stop() {
    local dir=$1 runtime pids
    [ -f "$dir/runtime" ] || { rm -f "$dir"/{desktop,user,wayland,bus,sysbus,log}; return 0; }
    runtime=$(cat "$dir/runtime")
    case "$runtime" in /tmp/picoran-desktop.*) ;; *) return 0 ;; esac
    for signal in TERM KILL; do
        pids=$(session_processes "$runtime")
        [ -z "$pids" ] && break
        # shellcheck disable=SC2086
        kill -"$signal" $pids 2>/dev/null
        for _ in $(seq 50); do
            [ -z "$(session_processes "$runtime")" ] && break
            sleep 0.1
        done
    done
    rm -rf "$runtime"
    rm -f "$dir"/{desktop,runtime,user,wayland,bus,sysbus,log}
}

# The environment of a client of the session, as env(1) arguments.
client_env() {
    local dir=$1 runtime desktop
    runtime=$(cat "$dir/runtime")
    desktop=$(cat "$dir/desktop")
    echo "HOME=$runtime/home"
    echo "XDG_RUNTIME_DIR=$runtime/rt"
    echo "WAYLAND_DISPLAY=$(cat "$dir/wayland")"
    echo "DBUS_SESSION_BUS_ADDRESS=$(cat "$dir/bus")"
    echo "DBUS_SYSTEM_BUS_ADDRESS=$(cat "$dir/sysbus")"
    echo "XDG_SESSION_TYPE=wayland"
    if [ "$desktop" = gnome ]; then echo "XDG_CURRENT_DESKTOP=GNOME"; else echo "XDG_CURRENT_DESKTOP=KDE"; fi
    echo "PICORAN_DESKTOP=$desktop"
    echo "PICORAN_DESKTOP_LOG=$(cat "$dir/log")"
}

as_user=()
if [ "$(id -u)" -eq 0 ]; then as_user=(setpriv "--reuid=$test_user" "--regid=$test_user" --init-groups); fi

case "$cmd" in
stop)
    stop "${2:?state directory}"
    exit 0
    ;;
run)
    dir=${2:?state directory}
    shift 2
    for f in desktop runtime wayland bus; do
        [ -s "$dir/$f" ] || { echo "desktopsession.sh: no session recorded in $dir" >&2; exit 1; }
    done
    [ -S "$(cat "$dir/wayland")" ] || { echo "desktopsession.sh: the compositor is gone" >&2; exit 1; }
    mapfile -t session < <(client_env "$dir")
    unset DISPLAY
    exec timeout --kill-after=10 "${PICORAN_DESKTOP_TEST_LIFETIME:-600}" "${as_user[@]}" \
        env "${session[@]}" QT_QPA_PLATFORM=wayland GDK_BACKEND=wayland "$@"
    ;;
start) ;;
*)
    echo "usage: $0 start gnome|kde DIR DRIVER | stop DIR | run DIR COMMAND..." >&2
    exit 2
    ;;
esac

desktop=${2:?gnome or kde}
dir=${3:?state directory}
driver=${4:?input driver}
log=$dir/compositor.log

fail() {
    echo "desktopsession.sh: $*" >&2
    [ -s "$log" ] && { echo "--- $log" >&2; tail -n 30 "$log" >&2; }
    stop "$dir"
    exit 1
}

mkdir -p "$dir" || exit 1
stop "$dir"
tools=(dbus-daemon dbus-run-session gdbus gsettings timeout setpriv python3)
case "$desktop" in
gnome) tools+=(gnome-shell) ;;
kde) tools+=(kwin_wayland) ;;
*) echo "desktopsession.sh: no desktop '$desktop'" >&2; exit 2 ;;
esac
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (tools/deps.sh installs it)"
done
[ -x /usr/libexec/xdg-desktop-portal ] || fail "xdg-desktop-portal is not installed"

if ((${#as_user[@]})); then
    "$here/../wayland/testuser.sh" "$test_user" || fail "cannot create the user $test_user"
    "${as_user[@]}" test -r "$dir" -a -x "$dir" ||
        fail "$test_user cannot read $dir; make the build tree readable by others (chmod o+rx)"
fi

runtime=$(mktemp -d /tmp/picoran-desktop.XXXXXX) || fail "cannot make a runtime folder"
echo "$runtime" >"$dir/runtime"
echo "$desktop" >"$dir/desktop"
chmod 0755 "$runtime"
mkdir -m 0700 "$runtime/rt"
mkdir -p "$runtime/home/.local/share/applications" "$runtime/home/.config"
for bus in session system; do
    # The machine's session configuration, so the portals and dconf start on demand.
    sed "s|<listen>[^<]*</listen>|<listen>unix:path=$runtime/$bus.bus</listen>|" \
        /usr/share/dbus-1/session.conf >"$runtime/$bus.conf"
done
sed -i 's|<type>session</type>|<type>system</type>|; s|<standard_session_servicedirs */>||' \
    "$runtime/system.conf"
: >"$log"
((${#as_user[@]})) && chown -R "$test_user:$test_user" "$runtime" "$log"
echo "unix:path=$runtime/system.bus" >"$dir/sysbus"

# Only this desktop's own portals, as on a machine that has just this desktop: the portal
# otherwise falls back to another desktop's backend for what its own lacks (GNOME 43 has no
# GlobalShortcuts, KDE's has).
mkdir "$runtime/portals"
# GNOME 43 splits its backend into gnome and gnome-shell; 48 has only gnome.
if [ "$desktop" = gnome ]; then portals=(gnome gnome-shell gtk); else portals=(kde); fi
for p in "${portals[@]}"; do
    f=/usr/share/xdg-desktop-portal/portals/$p.portal
    [ -f "$f" ] && { cp "$f" "$runtime/portals/" || fail "cannot copy $f"; }
done
[ -f "$runtime/portals/${portals[0]}.portal" ] || fail "the ${portals[0]} portal is not installed"
base_env=(env -i PATH=/usr/bin:/bin HOME="$runtime/home" XDG_RUNTIME_DIR="$runtime/rt"
          XDG_SESSION_TYPE=wayland LANG=C.UTF-8 DBUS_SYSTEM_BUS_ADDRESS="unix:path=$runtime/system.bus"
          XDG_DESKTOP_PORTAL_DIR="$runtime/portals")
if [ "$desktop" = gnome ]; then
    base_env+=(XDG_CURRENT_DESKTOP=GNOME)
    extensions=$runtime/home/.local/share/gnome-shell/extensions
    mkdir -p "$extensions"
    extension=gnome-extension
    # GNOME 45 and later load extensions as modules.
    major=$(gnome-shell --version | sed -n 's/^GNOME Shell \([0-9]*\).*/\1/p')
    [ "${major:-0}" -ge 45 ] && extension=gnome-extension-45
    cp -r "$here/$extension" "$extensions/picoran-tests@picoran"
    # Eval for the tests; no animations, banners or hot corners moving things under them.
    "${as_user[@]}" "${base_env[@]}" timeout 30 dbus-run-session \
        --config-file="$runtime/session.conf" -- sh -c '
        gsettings set org.gnome.shell enabled-extensions "[\"picoran-tests@picoran\"]" &&
        gsettings set org.gnome.desktop.interface enable-animations false &&
        gsettings set org.gnome.desktop.interface enable-hot-corners false &&
        gsettings set org.gnome.desktop.notifications show-banners false' >>"$log" 2>&1 ||
        fail "cannot write the session's settings"
    compositor=(gnome-shell --headless --wayland --no-x11 --virtual-monitor 1280x1024)
else
    base_env+=(XDG_CURRENT_DESKTOP=KDE)
    # Debian's kwin_wayland carries a file capability that a container refuses: a copy
    # without it. The driver may use fake input because a desktop file names it for that.
    cp /usr/bin/kwin_wayland "$runtime/kwin_wayland" || fail "cannot copy kwin_wayland"
    printf '[Desktop Entry]\nType=Application\nName=picoran test input\nExec=%s\nNoDisplay=true\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n' \
        "$driver" >"$runtime/home/.local/share/applications/picoran-test-input.desktop"
    # KDE Frameworks 6 find desktop files only through an applications menu, which Debian's
    # Plasma 6 ships with plasma-workspace alone (Frameworks 5 came with one): without it KWin
    # knows no desktop file, and grants the driver nothing.
    mkdir -p "$runtime/home/.config/menus"
    printf '<Menu><Name>Applications</Name><DefaultAppDirs/><Include><All/></Include></Menu>\n' \
        >"$runtime/home/.config/menus/applications.menu"
    compositor=("$runtime/kwin_wayland" --virtual --width 1280 --height 1024 --no-lockscreen)
fi
((${#as_user[@]})) && chown -R "$test_user:$test_user" "$runtime"

# No terminal and output files of its own: CTest waits for the setup test's pipes to close.
setsid timeout "$lifetime" "${as_user[@]}" "${base_env[@]}" dbus-daemon \
    --config-file="$runtime/system.conf" --nofork --nopidfile </dev/null >>"$log" 2>&1 &
for _ in $(seq 50); do [ -S "$runtime/system.bus" ] && break; sleep 0.1; done
[ -S "$runtime/system.bus" ] || fail "the private system bus did not start"

# The session bus lives as long as the compositor; its address is written down for clients.
# shellcheck disable=SC2016 # expanded by that shell
setsid timeout "$lifetime" "${as_user[@]}" "${base_env[@]}" dbus-run-session \
    --config-file="$runtime/session.conf" -- \
    sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" > "$0/busaddr"; exec "$@"' "$runtime" \
    "${compositor[@]}" </dev/null >>"$log" 2>&1 &
compositor_pid=$!

display=
for _ in $(seq 300); do
    kill -0 "$compositor_pid" 2>/dev/null || fail "the compositor exited"
    display=$(find "$runtime/rt" -maxdepth 1 -name 'wayland-[0-9]' -type s -print -quit)
    [ -n "$display" ] && [ -s "$runtime/busaddr" ] && break
    display=
    sleep 0.1
done
[ -n "$display" ] || fail "the compositor made no Wayland socket within 30 s"
echo "$display" >"$dir/wayland"
cp "$runtime/busaddr" "$dir/bus"
echo "$log" >"$dir/log"

inside() { "$0" run "$dir" "$@"; }
# Ready once the shell has finished starting up (our extension says so) or KWin's scripting
# answers.
ready=
for _ in $(seq 120); do
    kill -0 "$compositor_pid" 2>/dev/null || fail "the compositor exited"
    if [ "$desktop" = gnome ]; then
        inside gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell \
            -m org.gnome.Shell.Eval 'String(!!global.picoranTestsReady)' 2>/dev/null |
            grep -q "true, '\"true\"'" && ready=1
    else
        inside gdbus introspect --session -d org.kde.KWin -o /Scripting 2>/dev/null |
            grep -q loadScript && ready=1
    fi
    [ -n "$ready" ] && break
    sleep 0.25
done
[ -n "$ready" ] || fail "$desktop did not finish starting within 30 s"

# The portal, running as in a logged-in session (its first start is slow), and on GNOME the
# settings daemon's keybindings.
inside gdbus call --session --timeout 60 -d org.freedesktop.portal.Desktop \
    -o /org/freedesktop/portal/desktop -m org.freedesktop.DBus.Properties.Get \
    org.freedesktop.portal.RemoteDesktop AvailableDeviceTypes >>"$log" 2>&1 ||
    fail "the RemoteDesktop portal did not answer"
if [ "$desktop" = kde ]; then
    # Plasma 6 asks before a program may type, in a dialog of plasma-workspace's, unless the
    # user authorized it once for good: done here for programs of the host (the empty app
    # id), as on a machine run without anyone at it. Plasma 5 never asks.
    inside gdbus call --session -d org.freedesktop.impl.portal.PermissionStore \
        -o /org/freedesktop/impl/portal/PermissionStore \
        -m org.freedesktop.impl.portal.PermissionStore.Set kde-authorized true remote-desktop \
        "{'': ['yes']}" "<byte 0>" >>"$log" 2>&1 ||
        fail "cannot let the tests type through the portal"
fi
if [ "$desktop" = gnome ]; then
    [ -x /usr/libexec/gsd-media-keys ] || fail "gnome-settings-daemon is not installed"
    setsid "$0" run "$dir" /usr/libexec/gsd-media-keys </dev/null >>"$log" 2>&1 &
fi

# The seat's keyboard: one Shift tap through a driver that stays for the session's life, as a
# keyboard stays plugged in (the seat loses its keyboard with the last device).
keyboard() {
    if [ "$desktop" = gnome ]; then tap=(python3 "$driver"); else tap=("$driver"); fi
    keyboard_log=$runtime/keyboard.log
    : >"$keyboard_log"
    ((${#as_user[@]})) && chown "$test_user:$test_user" "$keyboard_log"
    # shellcheck disable=SC2016 # expanded by that shell
    setsid "$0" run "$dir" sh -c '{ printf "key 42 1\nkey 42 0\n"; exec sleep infinity; } | exec "$@"' \
        keyboard "${tap[@]}" </dev/null >"$keyboard_log" 2>&1 &
    for _ in $(seq 100); do
        [ "$(grep -c '^ok' "$keyboard_log")" = 2 ] && break
        grep -q '^error' "$keyboard_log" && break
        sleep 0.1
    done
    [ "$(grep -c '^ok' "$keyboard_log")" = 2 ] || fail "the key tap through $driver failed: $(tail -n 1 "$keyboard_log")"
}
[ "${PICORAN_DESKTOP_KEYBOARD:-1}" = 0 ] || keyboard
if [ "$desktop" = gnome ]; then
    for _ in $(seq 100); do
        inside gdbus call --session -d org.gnome.SettingsDaemon.MediaKeys \
            -o /org/gnome/SettingsDaemon/MediaKeys -m org.freedesktop.DBus.Peer.Ping \
            >/dev/null 2>&1 && break
        sleep 0.1
    done
fi
((${#as_user[@]})) && echo "$test_user" >"$dir/user"
echo "headless $desktop is up on $display"
