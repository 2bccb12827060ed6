#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The pointer and keyboard of the GNOME tests, through mutter's own remote-desktop input
# (real input events: a click gives the focus as a user's does). Commands on standard input,
# one a line, as the Wayland tests' pointer driver takes them:
#   move X Y | press [BUTTON] | release [BUTTON] | key CODE 1|0 | quit
# It prints "ready" once its input session runs, then "ok" after each command mutter took,
# or "error ..." for one it could not do. Each call waits for mutter's answer, so events
# arrive in the order given.
import sys

import dbus

BUTTON_LEFT = 272
# Mutter takes absolute places only together with a screen cast; relative motion from a
# corner reaches any point all the same.
CORNER = -20000.0


def main():
    bus = dbus.SessionBus()
    name = "org.gnome.Mutter.RemoteDesktop"
    remote = dbus.Interface(bus.get_object(name, "/org/gnome/Mutter/RemoteDesktop"), name)
    path = remote.CreateSession()
    session = dbus.Interface(bus.get_object(name, path), name + ".Session")
    session.Start()
    print("ready", flush=True)
    at = None
    held = set()

    def move(x, y):
        nonlocal at
        # Back to the corner first while nothing is held, so a place never drifts; during a
        # drag the pointer must not leave its path.
        if at is None or not held:
            session.NotifyPointerMotionRelative(dbus.Double(CORNER), dbus.Double(CORNER))
            at = (0.0, 0.0)
        dx, dy = x - at[0], y - at[1]
        if dx or dy:
            session.NotifyPointerMotionRelative(dbus.Double(dx), dbus.Double(dy))
        at = (x, y)

    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            if words[0] == "quit":
                break
            if words[0] == "move":
                move(float(words[1]), float(words[2]))
            elif words[0] in ("press", "release"):
                button = int(words[1]) if len(words) > 1 else BUTTON_LEFT
                down = words[0] == "press"
                session.NotifyPointerButton(dbus.Int32(button), down)
                (held.add if down else held.discard)(button)
            elif words[0] == "key":
                session.NotifyKeyboardKeycode(dbus.UInt32(int(words[1])), words[2] == "1")
            else:
                raise ValueError("unknown command")
        except (IndexError, ValueError, dbus.DBusException) as e:
            print("error", line.strip(), e, flush=True)
            continue
        print("ok", flush=True)
    for button in held:
        session.NotifyPointerButton(dbus.Int32(button), False)
    session.Stop()


main()
