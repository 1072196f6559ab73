"""A stand-in for a desktop's input method panel on the kimpanel protocol (what KDE's
panel speaks, and fcitx5 serves): writes down the candidate list fcitx5 shows.

    python3 kimpanel.py OUT

After every change OUT.candidates holds the candidates shown, one a line (empty when the
list is hidden), written beside its name and renamed into place. OUT.ready appears once
the panel has its name on the session bus."""

import os
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

PANEL = "org.kde.impanel"
INPUT_METHOD = "org.kde.kimpanel.inputmethod"
# The second version of the protocol: fcitx5 hands a panel that offers it the whole list
# in one call.
PANEL2 = Gio.DBusNodeInfo.new_for_xml("""<node><interface name="org.kde.impanel2">
  <method name="SetSpotRect"><arg type="i"/><arg type="i"/><arg type="i"/><arg type="i"/></method>
  <method name="SetRelativeSpotRect"><arg type="i"/><arg type="i"/><arg type="i"/><arg type="i"/></method>
  <method name="SetRelativeSpotRectV2">
    <arg type="i"/><arg type="i"/><arg type="i"/><arg type="i"/><arg type="d"/></method>
  <method name="SetLookupTable">
    <arg type="as"/><arg type="as"/><arg type="as"/><arg type="b"/><arg type="b"/><arg type="i"/><arg type="i"/>
  </method>
</interface></node>""").interfaces[0]


def write_whole(path, text):
    temporary = path + ".part"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temporary, path)


def main():
    out = sys.argv[1]
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    state = {"entries": [], "shown": False}

    def write():
        write_whole(out + ".candidates", "".join(e + "\n" for e in state["entries"]) if state["shown"] else "")

    def signal(connection, sender, path, interface, name, parameters):
        if name == "UpdateLookupTable":
            state["entries"] = list(parameters.unpack()[1])
        elif name == "ShowLookupTable":
            state["shown"] = parameters.unpack()[0]
        else:
            return
        write()

    bus.signal_subscribe(None, INPUT_METHOD, None, None, None, Gio.DBusSignalFlags.NONE, signal)

    def called(connection, sender, path, interface, name, parameters, invocation):
        if name == "SetLookupTable":
            state["entries"] = list(parameters.unpack()[1])
            write()
        invocation.return_value(None)

    bus.register_object("/org/kde/impanel", PANEL2, called, None, None)

    def acquired(connection, name):
        # The input method starts using the panel when it says it is there.
        connection.emit_signal(None, "/org/kde/impanel", PANEL, "PanelCreated", None)
        write_whole(out + ".ready", "")

    Gio.bus_own_name_on_connection(bus, PANEL, Gio.BusNameOwnerFlags.NONE, acquired, None)
    write()
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
