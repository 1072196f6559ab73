"""End-to-end tests on other kinds of screen: the program as a native Wayland client of
weston, its clipboard read by other Wayland programs (wl-paste) and compared with what
the same clicks give on X11; and the program on an X11 screen scaled to 150 %.

    python3 tests/e2e/screens.py PATH/TO/velomarin ARTEFACT_DIR

Weston runs with its X11 backend in the test's own Xvfb (pixman, no GPU needed) and its
kiosk shell, which centres the window. xdotool's clicks on weston's X11 window reach the
program as Wayland pointer events. velomarin-typeset is taken from beside the program."""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import (CLEAR_KEY, CLIENT_SIZE, PICTURE_NAME, RENDER_KEY, SPACE_KEY, Program, key_centre,  # noqa: E402
                     key_character)
from steps import (CLIPBOARD_TIMEOUT, FILE_TIMEOUT, check, check_picture_pixels, clipboard_pictures,  # noqa: E402
                   copy_line, describe_text, file_bytes, main, wait_preview)
from xsession import ToolError, poll, START_TIMEOUT  # noqa: E402

SCREEN = (2200, 1300)        # room for the window at 150 % and for weston's
WESTON_OUTPUT = (1350, 730)  # the kiosk shell fills it with the window: its design size
WESTON_SOCKET = "velomarin-wayland-0"
KEYS = [0, 2, SPACE_KEY, 33, 148]
SCALE = 1.5
SCALED_DPI = 144
APP_ID = "org.velomarin.Velomarin"  # the desktop entry's name

# What the Wayland run gave, for the X11 run to be compared with.
wayland_results = {}


def typed_text(keys):
    return "".join("  " if key == SPACE_KEY else key_character(key) for key in keys)


# --- weston ------------------------------------------------------------------------

def start_weston(session):
    width, height = WESTON_OUTPUT
    session.spawn(["weston", "--backend=x11-backend.so", "--use-pixman", "--shell=kiosk-shell.so", "--no-config",
                   "--idle-time=0", "--socket=" + WESTON_SOCKET, "--width=%d" % width, "--height=%d" % height],
                  log_name="weston.log")
    socket = os.path.join(session.runtime, WESTON_SOCKET)
    window = poll(lambda: os.path.exists(socket) and weston_window(session), START_TIMEOUT, 0.1)
    if not window:
        raise ToolError("weston did not come up: " + session.log("weston.log")[-2000:])
    # Its output is an X window like any other: nothing it shows is seen before it is mapped.
    if not poll(lambda: b"Map State: IsViewable" in session.run(["xwininfo", "-id", window], check=False).stdout,
                START_TIMEOUT, 0.1):
        raise ToolError("weston's output window %s was never mapped" % window)
    # Wayland clients of this session (wl-paste, wl-copy, the program under test) find
    # weston through this; X11 clients are told QT_QPA_PLATFORM=xcb and ignore it.
    session.env["WAYLAND_DISPLAY"] = WESTON_SOCKET
    print("weston on %s, output %dx%d" % (WESTON_SOCKET, width, height), flush=True)


def weston_window(session):
    found = session.run(["xdotool", "search", "--class", "^Weston Compositor$"], check=False)
    ids = found.stdout.decode().split()
    return ids[0] if found.returncode == 0 and ids else None


class Wayland:
    """The session as a Wayland program sees it: the same X server and processes, the
    clipboard read with wl-paste and offered with wl-copy."""

    def __init__(self, session):
        self.base = session
        self.env = dict(session.env, QT_QPA_PLATFORM="wayland")
        self.output = weston_window(session)

    def __getattr__(self, name):
        return getattr(self.base, name)

    def clipboard_targets(self):
        try:
            result = self.base.run(["wl-paste", "--list-types"], timeout=10.0, check=False)
        except ToolError:
            return []
        return result.stdout.decode("utf-8", "replace").split("\n")[:-1] if result.returncode == 0 else []

    def clipboard(self, target=None):
        """(ok, bytes) as an X11 reader gets them: without a target, the text, and not
        ok when there is none."""
        if target is None:
            offered = self.clipboard_targets()
            target = next((t for t in ("text/plain;charset=utf-8", "text/plain") if t in offered), None)
            if target is None:
                return False, b""
        try:
            result = self.base.run(["wl-paste", "--no-newline", "--type", target], timeout=10.0, check=False)
        except ToolError:
            return False, b""
        return result.returncode == 0, result.stdout

    def offer_text(self, text):
        process = self.base.spawn(["wl-copy", "--foreground", "--type", "text/plain;charset=utf-8"],
                                  stdin=subprocess.PIPE)
        process.stdin.write(text.encode())
        process.stdin.close()
        if not poll(lambda: self.clipboard() == (True, text.encode()), CLIPBOARD_TIMEOUT, 0.05):
            raise ToolError("wl-copy could not put %r on the clipboard" % text)
        return process

    def output_origin(self):
        info = self.base.run(["xwininfo", "-id", self.output]).stdout.decode()
        at = {line.split(":")[0].strip(): line.split(":")[1].strip() for line in info.splitlines() if ":" in line}
        return int(at["Absolute upper-left X"]), int(at["Absolute upper-left Y"])


class WaylandProgram(Program):
    """The program as a client of weston: no X window of its own, found in weston's
    output and clicked through it."""

    def _find_window(self, timeout):
        ox, oy = self.session.output_origin()
        width, height = WESTON_OUTPUT
        # Weston's X11 backend moves its pointer by the differences between X motion
        # events, from where the pointer last entered its window: entering it afresh
        # makes the two agree. The pointer then rests in the middle of the output, where
        # the window will be: weston draws it, and off the window it would widen the box
        # found below.
        self.session.run(["xdotool", "mousemove", str(max(ox - 10, 0)), str(max(oy - 10, 0))])
        self.session.run(["xdotool", "mousemove", str(ox + width // 2), str(oy + height // 2)])
        found = [None]

        def shown():
            if self.process.poll() is not None:
                raise ToolError("the program ended with exit code %d before it showed a window; output: %s"
                                % (self.process.returncode, self.output()[-2000:]))
            # Read afresh: the window manager may still be placing weston's window.
            ox, oy = self.session.output_origin()
            output = self.session.screenshot(os.path.join(self.session.root, "weston.png")).crop(
                (ox, oy, ox + width, oy + height))
            # The kiosk shell's background is black; the window is all that is not.
            found[0] = output.convert("L").point(lambda v: 255 if v else 0).getbbox()
            return found[0] and (found[0][2] - found[0][0], found[0][3] - found[0][1]) == CLIENT_SIZE

        if not poll(shown, timeout, 0.2):
            raise ToolError("weston shows no %dx%d window (drawn: %s); program output: %s"
                            % (CLIENT_SIZE + (found[0], self.output()[-2000:])))
        ox, oy = self.session.output_origin()
        self.origin = (ox + found[0][0], oy + found[0][1])
        return "wayland"

    def client_origin(self):
        return self.origin

    def click(self, *keys):
        for key in keys:
            x, y = (o + c for o, c in zip(self.origin, self.scaled(*key_centre(key))))
            self.session.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])


    def stop(self):
        if self.process is not None:
            self.session.stop_process(self.process)


# --- the cases -----------------------------------------------------------------------

def text_and_picture(case, session, program):
    """Types KEYS, copies the line and renders it; returns (text, png, bmp) as another
    program reads them from the clipboard, after checking them against the file."""
    program.click(*KEYS)
    text = copy_line(session, program, text_expected=True)
    want = typed_text(KEYS).encode()
    check(text == want, "the copied text is %s; expected %s" % (describe_text(text), describe_text(want)))

    path = os.path.join(program.directory, PICTURE_NAME)
    holder = session.offer_text("velomarin-e2e-before-render")
    program.click(RENDER_KEY)
    check(poll(lambda: "image/png" in session.clipboard_targets(), FILE_TIMEOUT, 0.1),
          "no picture on the clipboard after the picture key; it offers %s" % session.clipboard_targets())
    session.stop_process(holder)
    png, bmp = clipboard_pictures(session)
    check(png == file_bytes(path), "image/png on the clipboard (%d bytes) is not %s" % (len(png), PICTURE_NAME))
    picture = check_picture_pixels(png, bmp)
    picture.save(case.artefact("picture"))
    wait_preview(program, picture, case.artefact("preview"))
    return text, png, bmp


def case_wayland(case):
    """Under Wayland: the window, clicks, and the text and the picture on the clipboard
    as another Wayland program reads them; clearing leaves the clipboard empty."""
    wayland = Wayland(case.session)
    # libwayland-client logs every request: the app id the compositor is told is among them.
    program = WaylandProgram(wayland, case.executable, os.path.join(case.directory, "bin"),
                             env={"WAYLAND_DEBUG": "client"})
    case.programs.append(program)
    # A Wayland client's first frame goes through weston and its X11 backend: on a busy
    # machine (the test command runs tests side by side) that takes longer than an X
    # window's map.
    program.start()
    program.screenshot_client(case.artefact("started"))
    app_ids = re.findall(r'set_app_id\("([^"]*)"\)', program.output())
    check(app_ids == [APP_ID], "the Wayland app id is %s, not %s, the desktop entry's name" % (app_ids, APP_ID))
    wayland_results["text"], wayland_results["png"], wayland_results["bmp"] = text_and_picture(
        case, wayland, program)
    program.click(CLEAR_KEY)
    check(poll(lambda: not wayland.clipboard_targets(), CLIPBOARD_TIMEOUT, 0.1),
          "after 'alles Löschen' the clipboard still offers %s" % wayland.clipboard_targets())


def case_same_as_x11(case):
    """The same clicks on X11 put the same text and the same picture on the clipboard."""
    check(wayland_results, "the Wayland case gave nothing to compare with")
    program = case.start()
    text, png, bmp = text_and_picture(case, case.session, program)
    check(text == wayland_results["text"], "X11 copies %s, Wayland %s"
          % (describe_text(text), describe_text(wayland_results["text"])))
    check(png == wayland_results["png"], "image/png differs: %d bytes on X11, %d on Wayland"
          % (len(png), len(wayland_results["png"])))
    check(bmp == wayland_results["bmp"], "image/bmp differs: %d bytes on X11, %d on Wayland"
          % (len(bmp), len(wayland_results["bmp"])))


def case_scaled_x11(case):
    """On an X11 screen scaled to 150 %: the window is half as large again, and its
    picture is velomarin-typeset's at 144 dpi, shown pixel for pixel."""
    typesetter = os.path.join(os.path.dirname(case.executable), "velomarin-typeset")
    check(os.access(typesetter, os.X_OK), "no velomarin-typeset beside the program: %s" % typesetter)
    program = case.start(env={"QT_SCALE_FACTOR": str(SCALE)}, scale=SCALE)
    size = program.client_size()
    want = tuple(program.scaled(*CLIENT_SIZE))
    check(size == want, "at %.0f %% the client area is %dx%d, expected %dx%d" % ((SCALE * 100,) + size + want))
    program.screenshot_client(case.artefact("started"))
    _, png, _ = text_and_picture(case, case.session, program)
    expected = os.path.join(case.directory, "typeset.png")
    case.session.run([typesetter, "--dpi", str(SCALED_DPI), "-o", expected, typed_text(KEYS)], timeout=30.0)
    check(png == file_bytes(expected), "the window's picture at %.0f %% (%d bytes) is not velomarin-typeset "
          "--dpi %d's (%d bytes)" % (SCALE * 100, len(png), SCALED_DPI, len(file_bytes(expected) or b"")))
    unscaled = os.path.join(case.directory, "typeset-96.png")
    case.session.run([typesetter, "-o", unscaled, typed_text(KEYS)], timeout=30.0)
    check(png != file_bytes(unscaled), "the picture at 150 % is the one at 96 dpi")


CASES = [
    ("wayland", case_wayland),
    ("same-as-x11", case_same_as_x11),
    ("scaled-x11", case_scaled_x11),
]

if __name__ == "__main__":
    sys.exit(main(sys.argv, CASES, "screens.py", prepare=start_weston, tools=("weston", "wl-paste", "wl-copy"),
                  screen=SCREEN))
