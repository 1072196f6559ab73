"""End-to-end tests of direct mode under Wayland.

    python3 tests/e2e/direct-wayland.py PATH/TO/velomarin ARTEFACT_DIR

Sway offers the virtual-keyboard and layer-shell protocols: the keys type into a GTK text
program that keeps the focus. Sway refuses to run as root and its headless backend has no
input devices, so it runs as the user nobody (with a runtime folder of its own) on its
X11 backend in the test's Xvfb, and is clicked with `swaymsg seat seat0 cursor`; the
programs run as nobody too, to reach its socket.

Into a terminal under sway (foot, known by the app id sway gives of the active window)
the picture key sends no Ctrl+V.

Weston offers clients no protocol to type into others: direct mode says so and puts each
character on the clipboard, where another Wayland program (wl-paste) reads it. Weston
runs as in screens.py, with its X11 backend in the test's own Xvfb.

Paste from a Wayland clipboard owner that never answers is tried under sway, whose
offers each reach the owner (weston passes on only the last offer of a selection it
made to a program, and that is Qt's own)."""

import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pictures import dark_pixels  # noqa: E402
from program import (CLIENT_SIZE, COPY_KEY, DELETE_KEY, DISPLAY_RECT, FIRST_WORD_KEY, KEY_CHARACTERS, PICTURE_NAME,  # noqa: E402
                     RENDER_KEY, SPACE_KEY, STATUS_LINE_RECT, key_centre, key_character, key_rect)
from screens import APP_ID, SCREEN, Wayland, WaylandProgram, start_weston  # noqa: E402
from steps import FILE_TIMEOUT, CLIPBOARD_TIMEOUT, Skipped, check, describe_text, file_bytes, main  # noqa: E402
from xsession import START_TIMEOUT, ToolError, poll  # noqa: E402
from direct import TERMINAL_RECORDER, TERMINAL_TITLE  # noqa: E402

TEXT_PROGRAM = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "text-program.py")
TEXT_TITLE = "velomarin-text-program"
SWAY_OUTPUT = (1500, 800)
# The layer surface stands at the bottom edge of the output, in the middle.
SURFACE_AT = ((SWAY_OUTPUT[0] - CLIENT_SIZE[0]) // 2, SWAY_OUTPUT[1] - CLIENT_SIZE[1])
SWAY_CONFIG = """output * resolution %dx%d
output * bg #000000 solid_color
default_border none
for_window [title="%s"] floating enable, resize set 400 120, move position 0 0
for_window [app_id="%s"] floating enable, move position 0 0
""" % (SWAY_OUTPUT + (TEXT_TITLE, "org.velomarin.Velomarin"))
GLYPH_KEYS = sorted(KEY_CHARACTERS)
CLICKS = GLYPH_KEYS + [SPACE_KEY] + [FIRST_WORD_KEY + k for k in GLYPH_KEYS[:6]]


def typed(keys):
    return "".join("  " if key == SPACE_KEY else key_character(key) for key in keys)


class Sway:
    """Sway on its X11 backend, and programs run in it: as the user nobody when this
    runs as root, which sway refuses to run as; else as this user."""

    def __init__(self, case):
        self.session = case.session
        if os.geteuid() == 0:
            user = pwd.getpwnam("nobody")
            self.uid, self.gid = user.pw_uid, user.pw_gid
            self.as_user = ["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.gid, "--clear-groups", "--"]
        else:
            self.uid, self.gid, self.as_user = os.geteuid(), os.getegid(), []
        # Outside the session's own folders, which are root's alone.
        self.root = tempfile.mkdtemp(prefix="velomarin-sway-")
        case.cleanups.append(lambda: shutil.rmtree(self.root, ignore_errors=True))
        os.chmod(self.root, 0o755)
        self.runtime = self.folder("runtime", 0o700)
        self.home = self.folder("home", 0o700)
        self.bin = self.folder("bin", 0o755)   # where Velomarin writes its picture
        with open(os.path.join(self.root, "config"), "w") as f:
            f.write(SWAY_CONFIG)
        self.process = self.spawn(["sway", "-c", os.path.join(self.root, "config")], "sway.log",
                                  WLR_BACKENDS="x11", WLR_RENDERER="pixman")
        case.cleanups.append(lambda: self.session.stop_process(self.process))
        ready = poll(self._sockets, START_TIMEOUT, 0.1)
        if not ready:
            raise ToolError("sway did not come up: " + self.session.log("sway.log")[-2000:])
        self.ipc, self.wayland = ready

    def folder(self, name, mode):
        path = os.path.join(self.root, name)
        os.mkdir(path, mode)
        if self.uid != os.geteuid():
            os.chown(path, self.uid, self.gid)
        return path

    def copy(self, path):
        """A copy of the file that nobody may run."""
        target = os.path.join(self.bin, os.path.basename(path))
        shutil.copy2(path, target)
        os.chmod(target, 0o755)
        return target

    def env(self, **extra):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.session.display,
               "XDG_RUNTIME_DIR": self.runtime, "HOME": self.home, "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
               "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        if getattr(self, "wayland", None):
            env.update(WAYLAND_DISPLAY=self.wayland, SWAYSOCK=self.ipc)
        env.update(extra)
        return env

    def spawn(self, args, log_name, **extra):
        return self.session.spawn(self.as_user + args, env=self.env(**extra), log_name=log_name, cwd=self.home)

    def _sockets(self):
        names = os.listdir(self.runtime)
        ipc = [n for n in names if n.startswith("sway-ipc.")]
        wayland = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
        if not ipc or not wayland or self.process.poll() is not None:
            return None
        return os.path.join(self.runtime, ipc[0]), wayland[0]

    def message(self, *args):
        result = subprocess.run(self.as_user + ["swaymsg"] + list(args), env=self.env(), capture_output=True,
                                timeout=5.0)
        if result.returncode != 0:
            raise ToolError("swaymsg %s failed: %s" % (" ".join(args), result.stderr.decode("utf-8", "replace")))
        return result.stdout

    def find_node(self, wanted):
        """The first node of sway's tree that wanted(node) accepts; None when there is none."""
        def find(node):
            if wanted(node):
                return node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = find(child)
                if found is not None:
                    return found
            return None
        return find(json.loads(self.message("-t", "get_tree")))

    def focused_title(self):
        node = self.find_node(lambda n: n.get("focused"))
        return node.get("name") if node else None

    def window_at(self, app_id):
        """Where the client area of the window with this app id begins; None before it is shown."""
        node = self.find_node(lambda n: n.get("app_id") == app_id and n.get("visible"))
        return (node["rect"]["x"] + node["window_rect"]["x"], node["rect"]["y"] + node["window_rect"]["y"]) if node else None

    def click(self, key, at=SURFACE_AT):
        x, y = key_centre(key)
        self.message("seat", "seat0", "cursor", "set", str(at[0] + x), str(at[1] + y))
        self.message("seat", "seat0", "cursor", "press", "button1")
        self.message("seat", "seat0", "cursor", "release", "button1")

    def screen(self, artefact):
        """Sway's output as its X11 window (which has no name) shows it; None before
        there is one."""
        tree = self.session.run(["xwininfo", "-root", "-tree"]).stdout.decode("utf-8", "replace")
        size = "%dx%d" % SWAY_OUTPUT
        places = re.findall(r"\s%s\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)" % size, tree)
        if not places:
            return None
        x, y = (int(v) for v in places[0])
        return self.session.screenshot(artefact).crop((x, y, x + SWAY_OUTPUT[0], y + SWAY_OUTPUT[1]))

    def shows_line(self, artefact):
        """Whether the surface shows ink in the text display: it is drawn anew as its
        clicks are handled."""
        screen = self.screen(artefact)
        if screen is None:
            return False
        x, y, w, h = DISPLAY_RECT
        ox, oy = SURFACE_AT
        return len(dark_pixels(screen.crop((ox + x + 4, oy + y + 4, ox + x + w - 4, oy + y + h - 4)))) > 10

    def shows_keys(self, artefact):
        screen = self.screen(artefact)
        if screen is None:
            return False
        x, y, w, h = key_rect(COPY_KEY)
        ox, oy = SURFACE_AT
        return len(dark_pixels(screen.crop((ox + x, oy + y, ox + x + w, oy + y + h)), inset=4)) > 10


def case_sway_types(case):
    """With --direct under sway: the window is a layer surface that takes no focus, and
    clicks on its keys type their characters, in order, into the text program, which keeps
    the focus; Backspace takes one away."""
    for tool in ("sway", "swaymsg") + (("setpriv",) if os.geteuid() == 0 else ()):
        if not shutil.which(tool):
            raise Skipped("no %s here" % tool)
    sway = Sway(case)
    out = os.path.join(sway.home, "text-program")
    text_program = sway.spawn(["/usr/bin/python3", sway.copy(TEXT_PROGRAM), out, TEXT_TITLE], "text-program.log",
                              GDK_BACKEND="wayland")
    focused = poll(lambda: file_bytes(out + ".txt") is not None and sway.focused_title() == TEXT_TITLE,
                   FILE_TIMEOUT, 0.1)
    check(focused, "the text program never had the focus under sway: %s" % case.session.log("text-program.log"))
    case.cleanups.append(lambda: case.session.stop_process(text_program))
    program = sway.spawn([sway.copy(case.executable), "--direct"], "velomarin-sway.log", QT_QPA_PLATFORM="wayland")
    case.cleanups.append(lambda: case.session.stop_process(program))
    shown = poll(lambda: program.poll() is None and sway.shows_keys(case.artefact("started")), 45.0, 0.2)
    check(shown, "sway shows no keys of Velomarin's layer surface (see %s); output: %s"
          % (case.artefact("started"), case.session.log("velomarin-sway.log")[-1500:]))
    check(sway.focused_title() == TEXT_TITLE, "Velomarin took the focus from the text program as it started")
    # The surface keeps its room from the windows: a tiled window is laid out above it.
    workspace = poll(lambda: [w["rect"] for w in json.loads(sway.message("-t", "get_workspaces")) if w["visible"]
                              and w["rect"]["height"] == SURFACE_AT[1]], FILE_TIMEOUT, 0.1)
    check(workspace, "sway leaves the windows %s, not the %d pixels above the surface"
          % ([w["rect"] for w in json.loads(sway.message("-t", "get_workspaces"))], SURFACE_AT[1]))

    for key in CLICKS:
        sway.click(key)
    want = typed(CLICKS)
    got = poll(lambda: file_bytes(out + ".txt") == want.encode(), FILE_TIMEOUT, 0.05)
    check(got, "after %d clicks the text program holds %s; expected %s"
          % (len(CLICKS), describe_text(file_bytes(out + ".txt") or b""), describe_text(want.encode())))
    check(sway.focused_title() == TEXT_TITLE, "after the clicks the focus is on %r" % sway.focused_title())
    sway.click(DELETE_KEY)
    want = want[:-1]
    check(poll(lambda: file_bytes(out + ".txt") == want.encode(), FILE_TIMEOUT, 0.05),
          "after the delete key the text program holds %s" % describe_text(file_bytes(out + ".txt") or b""))
    check(poll(lambda: sway.shows_line(case.artefact("typed")), FILE_TIMEOUT, 0.2),
          "the layer surface never showed the typed line (see %s)" % case.artefact("typed"))
    sway.click(RENDER_KEY)
    pasted = poll(lambda: file_bytes(out + ".png"), FILE_TIMEOUT, 0.1)
    picture = file_bytes(os.path.join(sway.bin, PICTURE_NAME))
    check(picture, "no %s after the picture key" % PICTURE_NAME)
    check(pasted == picture, "the text program was pasted %s, not the %d bytes of %s"
          % ("%d bytes" % len(pasted) if pasted else "nothing", len(picture), PICTURE_NAME))
    check(sway.focused_title() == TEXT_TITLE, "after the picture key the focus is on %r" % sway.focused_title())
    check(program.poll() is None, "Velomarin ended under sway: %s" % case.session.log("velomarin-sway.log")[-1500:])

def case_sway_terminal(case):
    """Under sway, into a terminal (foot, known by its app id): the glyphs and the delete
    go as keys, but the picture key sends no Ctrl+V, which the shell would take as "quote
    the next key"."""
    sway = Sway(case)
    out = os.path.join(sway.home, "terminal-input")
    terminal = sway.spawn(["foot", "--title", TERMINAL_TITLE, "/usr/bin/python3", "-c", TERMINAL_RECORDER, out],
                          "foot.log")
    case.cleanups.append(lambda: case.session.stop_process(terminal))
    check(poll(lambda: file_bytes(out) is not None and sway.focused_title() == TERMINAL_TITLE, START_TIMEOUT, 0.1),
          "foot never had the focus under sway: %s" % case.session.log("foot.log")[-1500:])
    program = sway.spawn([sway.copy(case.executable), "--direct"], "velomarin-sway.log", QT_QPA_PLATFORM="wayland")
    case.cleanups.append(lambda: case.session.stop_process(program))
    check(poll(lambda: program.poll() is None and sway.shows_keys(case.artefact("started")), 45.0, 0.2),
          "sway shows no keys of Velomarin's layer surface; output: %s" % case.session.log("velomarin-sway.log")[-1500:])
    sway.click(GLYPH_KEYS[0])
    want = key_character(GLYPH_KEYS[0]).encode()
    check(poll(lambda: file_bytes(out) == want, FILE_TIMEOUT, 0.05),
          "the terminal read %s; expected %s" % (describe_text(file_bytes(out) or b""), describe_text(want)))
    sway.click(RENDER_KEY)
    check(poll(lambda: file_bytes(os.path.join(sway.bin, PICTURE_NAME)), FILE_TIMEOUT, 0.1),
          "no %s after the picture key" % PICTURE_NAME)
    sway.click(DELETE_KEY)
    erased = poll(lambda: file_bytes(out) in (want + b"\x7f", want + b"\b"), FILE_TIMEOUT, 0.05)
    check(erased, "after the picture key and a delete the terminal read %s; expected %s and one erase"
          % (describe_text(file_bytes(out) or b""), describe_text(want)))


FALLBACK_SAID = "this desktop lets no program type into another"


def case_weston_falls_back(case):
    """With --direct under weston: the program says it cannot type there, and the
    clipboard holds everything typed since, the delete key taking the last character
    off it (the writer pastes it once, at the end)."""
    wayland = Wayland(case.session)
    # Weston now and then shows nothing for a client that runs (see screens.py): that
    # start is kept on record and the program started once more.
    for attempt in (1, 2):
        program = WaylandProgram(wayland, case.executable, os.path.join(case.directory, "bin"))
        case.programs.append(program)
        try:
            program.start(timeout=45.0, args=["--direct"])
            break
        except ToolError as error:
            if attempt == 2:
                raise
            case.session.screenshot(case.artefact("not-shown"))
            program.stop()
            print("note: %s; starting the program once more" % error, flush=True)
    program.screenshot_client(case.artefact("started"))
    check(FALLBACK_SAID in program.output(), "direct mode under weston did not say it cannot type there; "
          "output: %s" % program.output()[-1500:])
    want = ""
    for key, chars in ((0, key_character(0)), (SPACE_KEY, "  "), (190 + 149, key_character(149)), (DELETE_KEY, None),
                       (4, key_character(4))):
        program.click(key)
        want = want[:-1] if chars is None else want + chars
        got = poll(lambda: wayland.clipboard() == (True, want.encode()), CLIPBOARD_TIMEOUT, 0.05)
        check(got, "after key %d the clipboard gives %s; expected %s"
              % (key, describe_text(wayland.clipboard()[1]), describe_text(want.encode())))
    program.screenshot_client(case.artefact("collected"))
    check(program.process.poll() is None, "the program ended in direct mode under weston: %s"
          % program.output()[-1500:])


CLICK_ANSWERED_WITHIN = 0.5  # seconds from the paste's request to the copy's, through xdotool and swaymsg
PASTE_PATIENCE = 5.0         # seconds the window waits for the clipboard's owner to say something


def request_times(output, request):
    """The times (s) of the requests named so in libwayland's log of a program."""
    return [float(t) / 1000 for t in re.findall(r"\[\s*([0-9.]+)\]\s+-> \S+\." + request + r"\(", output)]


def case_sway_silent_owner(case):
    """Under sway, Ctrl+V while the clipboard's owner never writes: clicks on a key and
    on the copy key during the paste are handled at once, the paste puts nothing in, and
    the note that it was given up comes after the patience."""
    sway = Sway(case)
    log = "velomarin-sway-paste.log"
    program = sway.spawn([sway.copy(case.executable)], log, QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client")
    case.cleanups.append(lambda: case.session.stop_process(program))
    at = poll(lambda: program.poll() is None and sway.window_at(APP_ID), 45.0, 0.2)
    check(at, "sway shows no Velomarin window; output: %s" % case.session.log(log)[-1500:])
    sway.click(0, at)
    owner = sway.spawn(["wl-copy", "--foreground", "velomarin-e2e-never-sent"], "wl-copy-silent.log")
    paste = lambda: subprocess.run(sway.as_user + ["wl-paste", "--no-newline"], env=sway.env(), capture_output=True,
                                   timeout=10.0).stdout
    check(poll(lambda: paste() == b"velomarin-e2e-never-sent", CLIPBOARD_TIMEOUT, 0.1), "wl-copy never took the clipboard")
    owner.send_signal(signal.SIGSTOP)  # it holds the clipboard and answers no one
    try:
        check(poll(lambda: "selection(wl_data_offer" in case.session.log(log).rsplit("set_selection", 1)[-1],
                   CLIPBOARD_TIMEOUT, 0.1), "the window was never told of wl-copy's selection")
        case.session.run(["xdotool", "key", "ctrl+v"])
        asked = time.monotonic()
        sway.click(4, at)
        sway.click(COPY_KEY, at)
        times = lambda: (request_times(case.session.log(log), "receive"), request_times(case.session.log(log), "set_selection"))
        check(poll(lambda: all(times()) and times()[1][-1] > times()[0][-1], CLIPBOARD_TIMEOUT, 0.05),
              "no paste's request for the text, or no copy after it, in the window's log")
        receive, selection = times()[0][-1], times()[1][-1]
        check(selection - receive < CLICK_ANSWERED_WITHIN, "the copy key's click during the paste took the clipboard "
              "%.2f s after the paste asked for the text" % (selection - receive))

        def status(artefact="status"):
            x, y, w, h = STATUS_LINE_RECT
            return sway.screen(case.artefact(artefact)).crop((at[0] + x, at[1] + y, at[0] + x + w, at[1] + y + h))
        copied = poll(lambda: len(dark_pixels(status())) > 20 and status(), CLIPBOARD_TIMEOUT, 0.1)
        check(copied, "the copy key's click left no note on the status line")
        noticed = poll(lambda: status("given-up").tobytes() != copied.tobytes(),
                       PASTE_PATIENCE + CLIPBOARD_TIMEOUT, 0.2)
        check(noticed, "no note that the paste was given up (see %s)" % case.artefact("given-up"))
        waited = time.monotonic() - asked
        check(waited > PASTE_PATIENCE * 0.9, "the note came %.1f s after Ctrl+V, before the patience of %.0f s"
              % (waited, PASTE_PATIENCE))
    finally:
        owner.send_signal(signal.SIGCONT)
        case.session.stop_process(owner)
    want = (key_character(0) + key_character(4)).encode()
    check(paste() == want, "the copy during the paste gave %s; expected %s" % (describe_text(paste()), describe_text(want)))


# Weston first: sway's output window, once there, would cover weston's.
CASES = [
    ("weston", case_weston_falls_back),
    ("sway", case_sway_types),
    ("sway-terminal", case_sway_terminal),
    ("sway-silent-owner", case_sway_silent_owner),
]

if __name__ == "__main__":
    sys.exit(main(sys.argv, CASES, "direct-wayland.py", prepare=start_weston,
                  tools=("weston", "wl-paste", "wl-copy", "sway", "swaymsg", "foot"), screen=SCREEN))
