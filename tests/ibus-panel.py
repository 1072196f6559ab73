"""A stand-in for IBus's panel that writes down the candidate list the engine shows, as
any panel would be given it.

    python3 ibus-panel.py OUT

After every update OUT.candidates holds the candidates shown, one a line (empty when the
list is hidden), written beside its name
and renamed into place. OUT.ready appears once the panel has its name on the bus."""

import os
import sys

import gi

gi.require_version("IBus", "1.0")
from gi.repository import GLib, IBus  # noqa: E402


def write_whole(path, text):
    temporary = path + ".part"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temporary, path)


class Panel(IBus.PanelService):
    def __init__(self, bus, out):
        super().__init__(connection=bus.get_connection(), object_path=IBus.PATH_PANEL)
        self.out = out

    def do_update_lookup_table(self, table, visible):
        entries = [table.get_candidate(i).get_text() for i in range(table.get_number_of_candidates())]
        write_whole(self.out + ".candidates", "".join(e + "\n" for e in entries) if visible else "")

    def do_hide_lookup_table(self):
        write_whole(self.out + ".candidates", "")


def main():
    out = sys.argv[1]
    IBus.init()
    bus = IBus.Bus()
    if not bus.is_connected():
        sys.exit("ibus-panel: no IBus daemon")
    loop = GLib.MainLoop()
    bus.connect("disconnected", lambda _: loop.quit())
    panel = Panel(bus, out)
    bus.request_name(IBus.SERVICE_PANEL, IBus.BusNameFlag.REPLACE_EXISTING)
    write_whole(out + ".ready", "")
    loop.run()
    del panel


if __name__ == "__main__":
    main()
