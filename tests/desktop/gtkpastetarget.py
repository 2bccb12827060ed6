#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# A GTK 3 (or 4) paste target for the Wayland tests: one text entry filling a window. It speaks as
# the Qt paste target does: "ready" once shown and focused, then "got:<text>" for every
# text that arrives, and clears the entry so that each line is one paste. On X11 it says
# "ready <window id>"; a Wayland window has no id to give, so there it says
# "ready <process id>" instead, never 0.
# --title TEXT names the window; --password makes the entry a password entry; --gtk4 makes
# it a GTK 4 entry.
import os
import sys

import gi

GTK4 = "--gtk4" in sys.argv[1:]
gi.require_version("Gtk", "4.0" if GTK4 else "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def window_id(window):
    try:
        gi.require_version("GdkX11", "4.0" if GTK4 else "3.0")
        from gi.repository import GdkX11

        if GTK4 and isinstance(window.get_surface(), GdkX11.X11Surface):
            return window.get_surface().get_xid()
        if not GTK4 and isinstance(window.get_window(), GdkX11.X11Window):
            return window.get_window().get_xid()
    except (ImportError, ValueError):
        pass
    return os.getpid()


def main():
    title = "gtk paste target"
    if "--title" in sys.argv[1:-1]:
        title = sys.argv[sys.argv.index("--title") + 1]
    window = Gtk.Window(title=title)
    window.set_default_size(400, 120)
    entry = Gtk.Entry()
    if "--password" in sys.argv[1:]:
        entry.set_visibility(False)
        entry.set_input_purpose(Gtk.InputPurpose.PASSWORD)
    if GTK4:
        window.set_child(entry)
    else:
        window.add(entry)

    def changed(widget):
        text = widget.get_text()
        if not text:
            return
        print("got:" + text, flush=True)
        GLib.idle_add(lambda: widget.set_text("") and False)

    entry.connect("changed", changed)
    loop = GLib.MainLoop()
    window.connect("destroy", lambda _: loop.quit())
    if GTK4:
        window.present()
    else:
        window.show_all()
    entry.grab_focus()
    GLib.idle_add(lambda: print("ready %d" % window_id(window), flush=True) and False)
    loop.run()


if __name__ == "__main__":
    main()
