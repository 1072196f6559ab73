"""A small GTK 3 text program for the direct-mode tests: the program a user writes in.

    python3 text-program.py OUT [TITLE [password]]

One text field fills its window (with "password", a password entry, its text hidden). After every change its whole text goes to OUT.txt, and
an image pasted into it (Ctrl+V with image/png on the clipboard) goes to OUT.png as the
bytes it got; each file is written beside its name and renamed into place, so a reader
never sees half of one. Runs under X11 and Wayland alike, as GTK picks."""

import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

PNG = "image/png"


def write_whole(path, data):
    temporary = path + ".part"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


def main():
    out = sys.argv[1]
    title = sys.argv[2] if len(sys.argv) > 2 else "velomarin-text-program"
    window = Gtk.Window(title=title)
    window.set_default_size(420, 160)
    window.connect("destroy", Gtk.main_quit)
    if len(sys.argv) > 3 and sys.argv[3] == "password":
        entry = Gtk.Entry(visibility=False)
        entry.connect("changed", lambda e: write_whole(out + ".txt", e.get_text().encode("utf-8")))
        window.add(entry)
        window.show_all()
        entry.grab_focus()
        write_whole(out + ".txt", b"")
        Gtk.main()
        return
    view = Gtk.TextView()
    view.set_wrap_mode(Gtk.WrapMode.CHAR)
    text = view.get_buffer()

    def changed(buffer):
        whole = buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), True)
        write_whole(out + ".txt", whole.encode("utf-8"))

    def paste(view):
        clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
        ok, targets = clipboard.wait_for_targets()
        if not ok or PNG not in [atom.name() for atom in targets]:
            return  # text: the field pastes it as usual
        contents = clipboard.wait_for_contents(Gdk.Atom.intern(PNG, False))
        if contents is not None and contents.get_data():
            write_whole(out + ".png", contents.get_data())
        view.stop_emission_by_name("paste-clipboard")

    text.connect("changed", changed)
    view.connect("paste-clipboard", paste)
    window.add(view)
    window.show_all()
    view.grab_focus()
    changed(text)  # an empty OUT.txt: the program is ready
    Gtk.main()


if __name__ == "__main__":
    main()
