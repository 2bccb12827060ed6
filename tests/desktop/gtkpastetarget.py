#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# A GTK 3 paste target for the Wayland tests: one text entry filling a window. It speaks as
# the Qt paste target does: "ready" once shown and focused, then "got:<text>" for every
# text that arrives, and clears the entry so that each line is one paste. A Wayland window has
# no id to give; it says "ready <process id>" instead, never 0.
# --title TEXT names the window.
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def main():
    title = "gtk paste target"
    if "--title" in sys.argv[1:-1]:
        title = sys.argv[sys.argv.index("--title") + 1]
    window = Gtk.Window(title=title)
    window.set_default_size(400, 120)
    entry = Gtk.Entry()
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
    GLib.idle_add(lambda: print("ready %d" % os.getpid(), flush=True) and False)
    Gtk.main()


if __name__ == "__main__":
    main()
