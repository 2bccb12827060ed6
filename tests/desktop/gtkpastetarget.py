#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# A GTK 3 paste target for the Wayland tests: one text entry filling a window. It speaks as
# the Qt paste target does: "ready" once shown and focused, then "got:<text>" for every
# text that arrives, and clears the entry so that each line is one paste. On X11 it says
# "ready <window id>"; a Wayland window has no id to give, so there it says
# "ready <process id>" instead, never 0.
# --title TEXT names the window; --password makes the entry a password entry.
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def window_id(window):
    try:
        gi.require_version("GdkX11", "3.0")
        from gi.repository import GdkX11

        if isinstance(window.get_window(), GdkX11.X11Window):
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
    window.add(entry)

    def changed(widget):
        text = widget.get_text()
        if not text:
            return
        print("got:" + text, flush=True)
        GLib.idle_add(lambda: widget.set_text("") and False)

    entry.connect("changed", changed)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    entry.grab_focus()
    GLib.idle_add(lambda: print("ready %d" % window_id(window), flush=True) and False)
    Gtk.main()


if __name__ == "__main__":
    main()
