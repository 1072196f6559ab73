"""End-to-end tests of the input method engines: IBus's velomarin-ibus or fcitx5's
velomarin addon, from the build tree, typing into a GTK 3 text field and a Qt 6 line
edit through the toolkits' own input method modules, under Xvfb with a private session
bus.

    python3 tests/e2e/ime.py ibus|fcitx5 PATH/TO/velomarin ARTEFACT_DIR

VELOMARIN_IME_BUILD names the build folder, VELOMARIN_LINE_EDIT the Qt line edit program.
Each framework runs in a home and on a session bus of its own: fcitx5 would otherwise
answer IBus's clients itself. With fcitx5 the last case runs under sway (direct-wayland.py's,
as nobody on its X11 backend), fcitx5 as its Wayland input method."""

import os
import pwd
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from direct import focused_window, glyph_codes  # noqa: E402
from program import DELETE_KEY, FIRST_WORD_KEY, SPACE_KEY, STATUS_LINE_RECT, key_character  # noqa: E402
from steps import FILE_TIMEOUT, Skipped, check, describe_text, file_bytes, main  # noqa: E402
from xsession import START_TIMEOUT, ToolError, poll, read_line  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
TEXT_PROGRAM = os.path.join(os.path.dirname(HERE), "text-program.py")
PANEL = os.path.join(os.path.dirname(HERE), "ibus-panel.py")
KIMPANEL = os.path.join(os.path.dirname(HERE), "kimpanel.py")
BUILD = os.environ.get("VELOMARIN_IME_BUILD", "")
LINE_EDIT = os.environ.get("VELOMARIN_LINE_EDIT", "")
PYTHON = "/usr/bin/python3"


def glyphs_of_words():
    words = {}
    with open(os.path.join(SOURCE, "words", "keys.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                fields = line.rstrip("\n").split("\t")
                words[fields[2]] = chr(int(fields[0], 16))
                if fields[3] != "-":
                    words[fields[3]] = chr(int(fields[0], 16))
    return words


WORDS = glyphs_of_words()
START, END = "\U000F1990", "\U000F1991"
SENTENCE = "jan Sonja li toki e [sona pona] "
SENTENCE_TEXT = (WORDS["jan"] + "Sonja" + WORDS["li"] + WORDS["toki"] + WORDS["e"] + START + WORDS["sona"] +
                 WORDS["pona"] + END)
PA = ["pakala", "pali", "palisa", "pan", "pana", "pake"]


# A session bus that starts no service of its own: the system's service files would
# start a second fcitx5 (without the build tree's addon) when a call names it too soon.
# A second socket, in a folder any user reaches, lets another user call: the engines
# must refuse it.
BUS_CONFIG = """<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def open_socket(session):
    """A new path for the bus's second socket, which the case reads from session.open_bus."""
    folder = os.path.join(session.root, "open-bus")
    os.makedirs(folder, exist_ok=True)
    os.chmod(session.root, 0o711)
    os.chmod(folder, 0o755)
    session.open_bus = os.path.join(folder, "bus-%d" % len(os.listdir(folder)))
    return session.open_bus


def start_session_bus(session):
    config = os.path.join(session.root, "session-bus.conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG % (session.runtime, open_socket(session)))
    read_end, write_end = os.pipe()
    try:
        session.spawn(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=%d" % write_end],
                      log_name="dbus.log", pass_fds=(write_end,))
        os.close(write_end)
        write_end = -1
        address = read_line(read_end, START_TIMEOUT, "dbus-daemon gave no address", "dbus-daemon ended",
                            lambda: session.log("dbus.log"))
    finally:
        os.close(read_end)
        if write_end >= 0:
            os.close(write_end)
    session.env["DBUS_SESSION_BUS_ADDRESS"] = address


class Program:
    """A program being written in: a GTK 3 text field or a Qt 6 line edit, its window and
    its text."""

    def __init__(self, case, kind, env, name=None):
        self.session = case.session
        self.kind = name or kind
        self.title = "velomarin-ime-%s" % self.kind
        self.out = os.path.join(case.directory, self.kind)
        args = ([PYTHON, TEXT_PROGRAM, self.out, self.title] if kind == "gtk"
                else [LINE_EDIT, self.out, self.title])
        self.process = self.session.spawn(args, env=env, log_name="%s.log" % self.kind)
        case.cleanups.append(lambda: self.session.stop_process(self.process))
        self.window = poll(lambda: self.text() is not None and self._window(), FILE_TIMEOUT, 0.1)
        if not self.window:
            raise ToolError("the %s program did not start: %s"
                            % (self.kind, self.session.log("%s.log" % self.kind)[-2000:]))

    def _window(self):
        return next(iter(self.session.windows_named("^%s$" % self.title)), None)

    def text(self):
        data = file_bytes(self.out + ".txt")
        return None if data is None else data.decode("utf-8", "replace")

    def focus(self):
        self.session.run(["xdotool", "windowactivate", "--sync", self.window])
        focused = lambda: self.session.run(["xdotool", "getwindowfocus"]).stdout.decode().strip() == self.window
        check(poll(focused, FILE_TIMEOUT, 0.05), "the %s program never got the keyboard focus" % self.kind)

    def screenshot(self, path):
        self.session.run(["import", "-window", self.window, path], timeout=30.0)

    def wait_text(self, want, what):
        got = poll(lambda: self.text() == want, FILE_TIMEOUT, 0.05)
        check(got, "after %s the %s program holds %s; expected %s"
              % (what, self.kind, describe_text((self.text() or "").encode()), describe_text(want.encode())))


class Framework:
    """One input method framework running the engine from the build tree."""

    name = None

    def __init__(self, case):
        self.case = case
        self.session = case.session
        start_session_bus(self.session)

    def client_env(self):
        raise NotImplementedError

    def type(self, text):
        self.session.run(["xdotool", "type", "--delay", "40", text])

    def key(self, *keys):
        self.session.run(["xdotool", "key", "--delay", "40"] + list(keys))


class Ibus(Framework):
    name = "ibus"

    def __init__(self, case):
        super().__init__(case)
        env = dict(self.session.env, IBUS_COMPONENT_PATH=os.path.join(BUILD, "ime", "ibus", "component"))
        # Not daemonized: a daemon left without its parent ends a few seconds later.
        self.daemon = self.session.spawn(["ibus-daemon", "--panel=disable", "--emoji-extension=disable",
                                          "--config=disable", "--cache=none", "--verbose"],
                                         env=env, log_name="ibus-daemon.log")
        case.cleanups.append(lambda: self.session.stop_process(self.daemon))
        listed = poll(lambda: b"velomarin" in self.ibus("list-engine").stdout, START_TIMEOUT, 0.2)
        check(listed, "ibus list-engine never listed velomarin: %s" % self.session.log("ibus-daemon.log")[-2000:])
        self.listing = self.ibus("list-engine").stdout.decode()
        self.panel_out = os.path.join(case.directory, "panel")
        panel = self.session.spawn([PYTHON, PANEL, self.panel_out], log_name="panel.log")
        case.cleanups.append(lambda: self.session.stop_process(panel))
        check(poll(lambda: os.path.exists(self.panel_out + ".ready"), START_TIMEOUT, 0.1),
              "the panel did not start: " + self.session.log("panel.log")[-2000:])

    def ibus(self, *args):
        return self.session.run(["ibus"] + list(args), check=False)

    def client_env(self):
        return dict(self.session.env, GTK_IM_MODULE="ibus", QT_IM_MODULE="ibus")

    def activate(self):
        def active():
            self.ibus("engine", "velomarin")
            return self.ibus("engine").stdout.decode().strip() == "velomarin"
        check(poll(active, FILE_TIMEOUT, 0.2), "IBus never took velomarin as its engine: %s"
              % self.session.log("ibus-daemon.log")[-2000:])

    def candidates(self):
        data = file_bytes(self.panel_out + ".candidates")
        return None if data is None else data.decode().splitlines()


PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=keyboard-us

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=velomarin
Layout=

[GroupOrder]
0=Default
"""
FCITX5_ADDONS = "/usr/lib/x86_64-linux-gnu/fcitx5"


def skip_a_sanitized_addon(tree):
    """fcitx5, built without AddressSanitizer, cannot load an addon built with it: the
    sanitizer's run-time must be the first library a process loads."""
    for name in os.listdir(os.path.join(tree, "lib")):
        if name.endswith(".so"):
            with open(os.path.join(tree, "lib", name), "rb") as f:
                if b"__asan_init" in f.read():
                    raise Skipped("the addon is built with AddressSanitizer, which fcitx5 cannot load")


class Fcitx5(Framework):
    name = "fcitx5"

    def __init__(self, case):
        tree = os.path.join(BUILD, "ime", "fcitx5", "tree")
        skip_a_sanitized_addon(tree)
        super().__init__(case)
        profile = os.path.join(self.session.home, ".config", "fcitx5", "profile")
        os.makedirs(os.path.dirname(profile), exist_ok=True)
        with open(profile, "w") as f:
            f.write(PROFILE)
        # The system's folders stay in the lists: fcitx5's own addons are there.
        env = dict(self.session.env, XDG_DATA_DIRS=os.path.join(tree, "share") + ":/usr/local/share:/usr/share",
                   FCITX_ADDON_DIRS=os.path.join(tree, "lib") + ":" + FCITX5_ADDONS)
        # The panel first: fcitx5 shows its candidates there rather than in windows of its own.
        self.panel_out = os.path.join(case.directory, "panel")
        panel = self.session.spawn([PYTHON, KIMPANEL, self.panel_out], log_name="panel.log")
        case.cleanups.append(lambda: self.session.stop_process(panel))
        check(poll(lambda: os.path.exists(self.panel_out + ".ready"), START_TIMEOUT, 0.1),
              "the panel did not start: " + self.session.log("panel.log")[-2000:])
        self.daemon = self.session.spawn(["fcitx5", "--disable=ibusfrontend,notificationitem"],
                                         env=env, log_name="fcitx5.log")
        case.cleanups.append(lambda: self.session.stop_process(self.daemon))
        listed = poll(lambda: "velomarin" in self.available(), START_TIMEOUT, 0.2)
        check(listed, "fcitx5 never offered velomarin: %s" % self.session.log("fcitx5.log")[-3000:])
        self.listing = self.available()

    def available(self):
        """fcitx5's input methods as its configuration tool lists them (name, language,
        ...), as dbus-send prints them."""
        result = self.session.run(["dbus-send", "--session", "--print-reply", "--dest=org.fcitx.Fcitx5",
                                   "/controller", "org.fcitx.Fcitx.Controller1.AvailableInputMethods"], check=False)
        return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else ""

    def remote(self, *args):
        return self.session.run(["fcitx5-remote"] + list(args), check=False)

    def client_env(self):
        return dict(self.session.env, GTK_IM_MODULE="fcitx", QT_IM_MODULE="fcitx")

    def activate(self):
        def active():
            self.remote("-s", "velomarin")
            return self.remote("-n").stdout.decode().strip() == "velomarin"
        check(poll(active, FILE_TIMEOUT, 0.2), "fcitx5 never took velomarin as the input method: %s"
              % self.session.log("fcitx5.log")[-2000:])

    def candidates(self):
        data = file_bytes(self.panel_out + ".candidates")
        return None if data is None else data.decode().splitlines()


FRAMEWORKS = {"ibus": Ibus, "fcitx5": Fcitx5}


def type_into(case, framework, kind):
    program = Program(case, kind, framework.client_env())
    program.focus()
    framework.activate()

    framework.type("pa")
    want = ["%s %s" % (WORDS[word], word) for word in PA]
    # The preedit is drawn by the program itself (the screenshot shows it), the candidates
    # by the framework's panel.
    shown = poll(lambda: framework.candidates() == want, FILE_TIMEOUT, 0.05)
    program.screenshot(case.artefact("candidates"))
    check(shown, "after pa the candidates are %r; expected %r" % (framework.candidates(), want))
    framework.key("Escape")
    check(poll(lambda: framework.candidates() == [], FILE_TIMEOUT, 0.05),
          "Escape left the candidates %r" % framework.candidates())
    program.wait_text("", "pa and Escape")

    framework.type(SENTENCE)
    program.wait_text(SENTENCE_TEXT, "typing %r" % SENTENCE)
    program.screenshot(case.artefact("sentence"))

    # Right Shift alone switches to Latin typing and back.
    framework.key("Shift_R")
    framework.type("toki pona ")
    want = SENTENCE_TEXT + "toki pona "
    program.wait_text(want, "Right Shift and toki pona")
    framework.key("Shift_R")
    framework.type("pona ")
    program.wait_text(want + WORDS["pona"], "Right Shift again and pona")
    program.screenshot(case.artefact("latin"))


# Another user's stand-in for an engine: it owns the engine's name and says it typed
# everything. The window must not hand it a key.
IMPOSTOR = """
import sys
from gi.repository import Gio, GLib
XML = ("<node><interface name='org.velomarin.Engine1'><method name='Active'><arg type='b' direction='out'/>"
       "</method><method name='Type'><arg type='s' direction='in'/><arg type='b' direction='out'/></method>"
       "<method name='Erase'><arg type='u' direction='in'/><arg type='b' direction='out'/></method>"
       "</interface></node>")
def called(connection, sender, path, interface, method, parameters, invocation):
    with open(sys.argv[3], "a") as log:
        log.write(method + "\\n")
    invocation.return_value(GLib.Variant("(b)", (True,)))
bus = Gio.DBusConnection.new_for_address_sync(sys.argv[1], Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                                              | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
bus.register_object("/org/velomarin/Engine", Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], called, None, None)
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
              GLib.Variant("(su)", (sys.argv[2], 0)), None, Gio.DBusCallFlags.NONE, -1, None)
open(sys.argv[3], "a").close()
GLib.MainLoop().run()
"""


def case_direct(case):
    """Direct mode through the engine: the window's clicked keys, its delete key and its
    two spaces arrive in a GTK 3 text field by way of the engine, after a word typed on
    the keyboard, whose letters the delete key takes back first; no keycode is borrowed
    for them (the XTEST way would), and the focus never leaves the field. The engine
    types nothing for another user's call; in a field without the input method the
    keys go by XTEST, which the status line says."""
    framework = FRAMEWORKS[FRAMEWORK](case)
    field = Program(case, "gtk", framework.client_env())
    field.focus()
    framework.activate()
    velomarin = case.program()
    velomarin.start(args=["--direct"])

    def focus_kept(what):
        check(focused_window(case.session) == field.window, "after %s the focus is on window %s, not the field's %s"
              % (what, focused_window(case.session), field.window))
        check(not glyph_codes(case.session), "after %s keycodes %s carry glyphs: the keys went by XTEST"
              % (what, glyph_codes(case.session)))

    focus_kept("Velomarin started in direct mode")
    want = ""
    for key in [0, 17, FIRST_WORD_KEY + 59, SPACE_KEY, 137, DELETE_KEY]:
        velomarin.click(key)
        want = (want[:-1] if key == DELETE_KEY else want + ("  " if key == SPACE_KEY else key_character(key)))
        field.wait_text(want, "the click on key %d" % key)
    focus_kept("clicks, two spaces and a delete")

    def candidates(words, what):
        expected = ["%s %s" % (WORDS[word], word) for word in words]
        check(poll(lambda: framework.candidates() == expected, FILE_TIMEOUT, 0.05),
              "after %s the candidates are %r; expected %r" % (what, framework.candidates(), expected))

    framework.type("pona")
    candidates(["pona"], "pona")
    velomarin.click(0)
    want += WORDS["pona"] + key_character(0)
    field.wait_text(want, "pona typed and key 0 clicked")
    framework.type("pana")
    candidates(["pana"], "pana")
    velomarin.click(DELETE_KEY)
    candidates(["pan", "pana"], "pana and the delete key")
    velomarin.click(SPACE_KEY)
    want += WORDS["pan"] + "  "
    field.wait_text(want, "pana, the delete key and two spaces")
    focus_kept("typing between the clicks")

    # Another user on the bus: the engine types nothing for it.
    if os.geteuid() == 0:
        name = "org.velomarin.Engine." + ("IBus" if FRAMEWORK == "ibus" else "Fcitx5")
        refused = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", "dbus-send",
                                  "--bus=unix:path=" + case.session.open_bus, "--print-reply", "--dest=" + name,
                                  "/org/velomarin/Engine", "org.velomarin.Engine1.Type", "string:" + WORDS["toki"]],
                                 capture_output=True, timeout=5.0)
        said = (refused.stdout + refused.stderr).decode("utf-8", "replace")
        check(refused.returncode != 0 and "AccessDenied" in said,
              "the engine answered a call of another user with %r" % said)
        velomarin.click(0)
        want += key_character(0)
        field.wait_text(want, "another user's call and the click on key 0")

    # In a program without the input method the keys go the desktop's way (XTEST), and
    # the status line says so; back in the field they go through the engine again.
    x, y, w, h = STATUS_LINE_RECT
    status = lambda artefact=None: velomarin.screenshot_client(artefact).crop((x, y, x + w, y + h)).tobytes()
    through_engine = status(case.artefact("window"))
    impostor_log = None
    if os.geteuid() == 0:
        # The other framework's name, held by another user.
        other = "org.velomarin.Engine." + ("Fcitx5" if FRAMEWORK == "ibus" else "IBus")
        folder = os.path.join(case.directory, "impostor")
        os.makedirs(folder)
        os.chown(folder, pwd.getpwnam("nobody").pw_uid, -1)
        os.chmod(case.directory, 0o755)
        impostor_log = os.path.join(folder, "calls")
        impostor = case.session.spawn(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--",
                                       PYTHON, "-c", IMPOSTOR, "unix:path=" + case.session.open_bus, other,
                                       impostor_log], log_name="impostor.log")
        case.cleanups.append(lambda: case.session.stop_process(impostor))
        check(poll(lambda: os.path.exists(impostor_log), START_TIMEOUT, 0.1),
              "the other user's stand-in never owned its name: " + case.session.log("impostor.log")[-1500:])
    plain = Program(case, "gtk", dict(framework.client_env(), GTK_IM_MODULE="gtk-im-context-simple"), "plain")
    plain.focus()
    velomarin.click(4)
    plain.wait_text(key_character(4), "the click on key 4 in a program without the input method")
    check(glyph_codes(case.session), "no keycode carries a glyph: key 4 did not go by XTEST")
    if impostor_log:
        check(not file_bytes(impostor_log), "the window called another user's stand-in for an engine: %r"
              % file_bytes(impostor_log))
    check(poll(lambda: status() != through_engine, FILE_TIMEOUT, 0.1),
          "typing by XTEST, the status line still says the keys go through the engine")
    status(case.artefact("xtest"))
    field.focus()
    velomarin.click(2)
    field.wait_text(want + key_character(2), "the click on key 2 back in the field")
    check(poll(lambda: status() == through_engine, FILE_TIMEOUT, 0.1),
          "back in the field, the status line does not say the keys go through the engine")


SWAY_BUS_CONFIG = """<busconfig>
  <type>session</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="root"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def sway_class():
    """direct-wayland.py's sway, on its X11 backend in the test's Xvfb, as nobody. Its
    file name has a hyphen, so it is run for its definitions rather than imported."""
    import types
    path = os.path.join(HERE, "direct-wayland.py")
    direct_wayland = types.ModuleType("direct_wayland")
    direct_wayland.__file__ = path
    with open(path, encoding="utf-8") as source:
        exec(compile(source.read(), path, "exec"), direct_wayland.__dict__)
    return direct_wayland.Sway, direct_wayland.SWAY_OUTPUT, direct_wayland.SURFACE_AT


def case_sway(case):
    """Under sway, fcitx5 as the compositor's input method (its Wayland frontend, the
    input-method protocol) and a GTK 3 Wayland field on text-input-v3: the sentence with
    a name and a cartouche, typed on sway's keyboard, arrives as its UCSUR characters.
    Then Velomarin in direct mode on its layer surface: its clicks, two spaces and delete
    reach the field through the engine, and once fcitx5 is switched to the keyboard
    layout, by the virtual keyboard, which the status line then says. The engine types
    nothing for another user's call."""
    for tool in ("sway", "swaymsg") + (("setpriv",) if os.geteuid() == 0 else ()):
        if not shutil.which(tool):
            raise Skipped("no %s here" % tool)
    skip_a_sanitized_addon(os.path.join(BUILD, "ime", "fcitx5", "tree"))
    Sway, output, SURFACE_AT = sway_class()
    sway = Sway(case)
    socket = os.path.join(sway.runtime, "bus")
    config = os.path.join(sway.root, "session-bus.conf")
    with open(config, "w") as f:
        f.write(SWAY_BUS_CONFIG % socket)
    bus = sway.spawn(["dbus-daemon", "--config-file=" + config, "--nofork"], "sway-dbus.log")
    case.cleanups.append(lambda: case.session.stop_process(bus))
    check(poll(lambda: os.path.exists(socket), START_TIMEOUT, 0.05),
          "the session bus did not start: " + case.session.log("sway-dbus.log")[-2000:])
    address = "unix:path=" + socket
    tree = os.path.join(sway.root, "fcitx5-tree")
    shutil.copytree(os.path.join(BUILD, "ime", "fcitx5", "tree"), tree)
    for folder, _, files in os.walk(tree):
        os.chmod(folder, 0o755)
        for name in files:
            os.chmod(os.path.join(folder, name), 0o644)
    profile = os.path.join(sway.home, ".config", "fcitx5", "profile")
    os.makedirs(os.path.dirname(profile))
    with open(profile, "w") as f:
        f.write(PROFILE)
    for folder in (os.path.join(sway.home, ".config"), os.path.dirname(profile), profile):
        os.chown(folder, sway.uid, sway.gid)
    env = dict(DBUS_SESSION_BUS_ADDRESS=address, XDG_DATA_DIRS=os.path.join(tree, "share") + ":/usr/share",
               FCITX_ADDON_DIRS=os.path.join(tree, "lib") + ":" + FCITX5_ADDONS)
    fcitx5 = sway.spawn(["fcitx5", "--disable=ibusfrontend,notificationitem,xim"], "sway-fcitx5.log", **env)
    case.cleanups.append(lambda: case.session.stop_process(fcitx5))

    def remote(*args):
        result = subprocess.run(sway.as_user + ["fcitx5-remote"] + list(args), env=sway.env(**env),
                                capture_output=True, timeout=5.0)
        return result.stdout.decode().strip()

    out = os.path.join(sway.home, "field")
    field = sway.spawn(["/usr/bin/python3", sway.copy(TEXT_PROGRAM), out, "velomarin-ime-sway"], "sway-field.log",
                       GDK_BACKEND="wayland", GTK_IM_MODULE="wayland", DBUS_SESSION_BUS_ADDRESS=address)
    case.cleanups.append(lambda: case.session.stop_process(field))
    check(poll(lambda: file_bytes(out + ".txt") is not None and sway.focused_title() == "velomarin-ime-sway",
               FILE_TIMEOUT, 0.1), "the field never had the focus under sway: %s" % case.session.log("sway-field.log"))

    def active():
        remote("-s", "velomarin")
        return remote("-n") == "velomarin"
    check(poll(active, FILE_TIMEOUT, 0.2), "fcitx5 never took velomarin under sway: %s"
          % case.session.log("sway-fcitx5.log")[-2000:])
    # Keys reach sway through its X11 window, the one of the output's size.
    listing = case.session.run(["xwininfo", "-root", "-tree"]).stdout.decode("utf-8", "replace")
    window = re.findall(r"(0x[0-9a-f]+) .*\s%dx%d\+" % output, listing)
    check(window, "no X window of sway's output")
    case.session.run(["xdotool", "windowfocus", "--sync", window[0]])
    case.session.run(["xdotool", "type", "--delay", "40", SENTENCE])
    got = poll(lambda: file_bytes(out + ".txt") == SENTENCE_TEXT.encode(), FILE_TIMEOUT, 0.05)
    sway.screen(case.artefact("sentence"))
    check(got, "after typing %r under sway the field holds %s; expected %s; fcitx5 said: %s"
          % (SENTENCE, describe_text(file_bytes(out + ".txt") or b""), describe_text(SENTENCE_TEXT.encode()),
             case.session.log("sway-fcitx5.log")[-1500:]))

    # Direct mode: Velomarin's layer surface beside the field. Its keys go through the
    # engine while velomarin is the input method (the status line says so), by the
    # virtual keyboard while it is not.
    program = sway.spawn([sway.copy(case.executable), "--direct"], "velomarin-sway.log", QT_QPA_PLATFORM="wayland",
                         DBUS_SESSION_BUS_ADDRESS=address)
    case.cleanups.append(lambda: case.session.stop_process(program))
    check(poll(lambda: program.poll() is None and sway.shows_keys(case.artefact("started")), 45.0, 0.2),
          "sway shows no keys of Velomarin's layer surface: %s" % case.session.log("velomarin-sway.log")[-1500:])
    x, y, w, h = STATUS_LINE_RECT
    ox, oy = SURFACE_AT
    scratch = os.path.join(case.session.root, "sway-status.png")
    status = lambda artefact=None: sway.screen(artefact or scratch).crop((ox + x, oy + y, ox + x + w, oy + y + h)).tobytes()
    want = SENTENCE_TEXT
    for key in [0, 17, SPACE_KEY, DELETE_KEY]:
        sway.click(key)
        want = want[:-1] if key == DELETE_KEY else want + ("  " if key == SPACE_KEY else key_character(key))
        check(poll(lambda: file_bytes(out + ".txt") == want.encode(), FILE_TIMEOUT, 0.05),
              "after the click on key %d under sway the field holds %s; expected %s"
              % (key, describe_text(file_bytes(out + ".txt") or b""), describe_text(want.encode())))
    through_engine = status(case.artefact("engine"))
    check(sway.focused_title() == "velomarin-ime-sway", "after the clicks the focus is on %r" % sway.focused_title())
    check(poll(lambda: remote("-s", "keyboard-us") or remote("-n") == "keyboard-us", FILE_TIMEOUT, 0.2),
          "fcitx5 never left velomarin")
    sway.click(4)
    want += key_character(4)
    check(poll(lambda: file_bytes(out + ".txt") == want.encode(), FILE_TIMEOUT, 0.05),
          "after the click on key 4 by the virtual keyboard the field holds %s; expected %s"
          % (describe_text(file_bytes(out + ".txt") or b""), describe_text(want.encode())))
    check(poll(lambda: status() != through_engine, FILE_TIMEOUT, 0.1),
          "typing by the virtual keyboard, the status line still says the keys go through the engine")
    status(case.artefact("virtual-keyboard"))

    # Another user on the bus: the engine refuses to type for it.
    if sway.uid != os.geteuid():
        check(poll(lambda: remote("-s", "velomarin") or remote("-n") == "velomarin", FILE_TIMEOUT, 0.2),
              "fcitx5 never took velomarin again")
        refused = subprocess.run(["dbus-send", "--bus=" + address, "--print-reply", "--dest=org.velomarin.Engine.Fcitx5",
                                  "/org/velomarin/Engine", "org.velomarin.Engine1.Type", "string:" + WORDS["toki"]],
                                 capture_output=True, timeout=5.0)
        said = (refused.stdout + refused.stderr).decode("utf-8", "replace")
        check(refused.returncode != 0 and "AccessDenied" in said,
              "the engine answered a call of another user with %r" % said)
        sway.click(2)
        want += key_character(2)
        check(poll(lambda: file_bytes(out + ".txt") == want.encode(), FILE_TIMEOUT, 0.05),
              "after another user's call and the click on key 2 the field holds %s; expected %s"
              % (describe_text(file_bytes(out + ".txt") or b""), describe_text(want.encode())))


def case_listed(case):
    """The framework lists the engine with its name and language."""
    framework = FRAMEWORKS[FRAMEWORK](case)
    if FRAMEWORK == "ibus":
        line = [l for l in framework.listing.splitlines() if "velomarin" in l]
        check(line and "Toki Pona" in line[0] and "sitelen pona" in line[0],
              "ibus list-engine lists %r" % line)
    else:
        listing = framework.listing
        entry = listing[listing.index('"velomarin"') - 20:][:400]
        check("Toki Pona — sitelen pona" in entry and '"tok"' in entry,
              "fcitx5 lists velomarin as %r" % entry)


def case_gtk(case):
    """A GTK 3 text field: the candidates of pa, a sentence with a name and a cartouche,
    the Latin switch."""
    type_into(case, FRAMEWORKS[FRAMEWORK](case), "gtk")


def case_qt(case):
    """The same in a Qt 6 line edit."""
    type_into(case, FRAMEWORKS[FRAMEWORK](case), "qt")


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in FRAMEWORKS:
        print("usage: ime.py %s PATH/TO/velomarin ARTEFACT_DIR" % "|".join(FRAMEWORKS), file=sys.stderr)
        sys.exit(2)
    FRAMEWORK = sys.argv[1]
    sys.exit(main([sys.argv[0]] + sys.argv[2:],
                  [("listed", case_listed), ("gtk", case_gtk), ("qt", case_qt), ("direct", case_direct)] +
                  # Debian 12's IBus has no Wayland input method: it reaches Wayland programs
                  # only through the toolkits' own modules, as under X11.
                  ([("sway", case_sway)] if FRAMEWORK == "fcitx5" else []),
                  "ime.py", tools=("dbus-daemon", "xmodmap", "ibus-daemon" if FRAMEWORK == "ibus" else "fcitx5")))
