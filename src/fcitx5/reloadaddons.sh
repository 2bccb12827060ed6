#!/bin/sh
# SPDX-License-Identifier: MIT
# Asks a running fcitx5 to look for new addons. Only asks when fcitx5 owns its name already:
# a plain call would start it through its bus activation file.
command -v dbus-send >/dev/null 2>&1 || exit 0
owned=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null)
case "$owned" in
*true*)
    dbus-send --session --type=method_call --dest=org.fcitx.Fcitx5 /controller \
        org.fcitx.Fcitx.Controller1.Refresh && echo "fcitx5 asked to load the picoran addon"
    ;;
esac
exit 0
