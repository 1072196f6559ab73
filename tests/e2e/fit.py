"""End-to-end tests of the window's fit: on a 1366 x 768 laptop screen with a 40-pixel
panel, and on a 1920 x 1080 screen at 150 % (QT_SCALE_FACTOR=1.5), the whole window,
frame and all, lies inside the window manager's work area, and clicks on keys at their
scaled places give their characters; resized by the window manager, smaller and larger,
the keys follow; a second copy opens beside the first, not on top of it.

    python3 tests/e2e/fit.py PATH/TO/velomarin ARTEFACT_DIR"""

import os
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import (CLIENT_SIZE, COPY_KEY, FIRST_WORD_KEY, SPACE_KEY, Program, fitted_key_rect,  # noqa: E402
                     key_character)
from steps import SCREEN_TIMEOUT, check, copy_line, describe_text, main  # noqa: E402
from xsession import ToolError, poll  # noqa: E402

LAPTOP = (1366, 768)
PANEL_HEIGHT = 40
TOP_PANEL_HEIGHT = 30
LARGE = (1920, 1080)
KEYS = [0, 60, 149, FIRST_WORD_KEY + 2, SPACE_KEY, FIRST_WORD_KEY + 149]


class FittedProgram(Program):
    """The program whose window may be any size: its keys found where the window's
    scaling puts them (the layer's scaledPlace), in the client area as it is now."""

    def start(self, timeout=60.0, prefix=()):
        # Settings of its own: the sizes these cases leave are remembered, and must not
        # be the next case's start.
        self.config = os.path.join(self.directory + "-config")
        env = dict(self.session.env, XDG_CACHE_HOME=self.cache, XDG_CONFIG_HOME=self.config)
        env.update(self.env)
        self.process = self.session.spawn(list(prefix) + [self.path], env=env, log_name=self.log_name,
                                          cwd=env["HOME"])
        self.window = self._find_window(timeout)
        self.wait_placed()
        if not poll(lambda: self.has_ink(self.screenshot_client(), COPY_KEY), timeout, 0.1):
            raise ToolError("the window never showed its keys")
        return self

    def _find_window(self, timeout):
        """This copy's own window, by its process: another copy's has the same name."""
        def found():
            result = self.session.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.process.pid),
                                       "--name", "^Velomarin$"], check=False)
            ids = result.stdout.decode().split() if result.returncode == 0 else []
            return ids[0] if ids else None

        if not poll(lambda: found() is not None or self.process.poll() is not None, timeout, 0.1) or not found():
            raise ToolError("no window of process %d; output: %s" % (self.process.pid, self.output()[-2000:]))
        return found()

    def geometry(self):
        """The client area's (x, y, width, height) and the frame's extents (left, right,
        top, bottom), or None for the extents before the window manager set them."""
        info = self.window_info()
        client = tuple(int(info[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        prop = self.session.run(["xprop", "-id", self.window, "_NET_FRAME_EXTENTS"], check=False).stdout.decode()
        extents = tuple(int(v) for v in prop.split("=")[1].split(",")) if "=" in prop else None
        return client, extents

    def wait_placed(self, size=None):
        """Until the window manager has framed the window and it holds still (at the size
        asked for, when one is)."""
        last = [None]

        def still():
            now = self.geometry()
            settled = now == last[0] and now[1] is not None and (size is None or now[0][2:] == size)
            last[0] = now
            return settled

        if not poll(still, SCREEN_TIMEOUT, 0.2):
            raise ToolError("the window did not settle: %s" % (last[0],))
        return last[0]

    def place(self, key):
        return fitted_key_rect(key, *self.geometry()[0][2:])

    def click(self, *keys):
        for key in keys:
            x, y, w, h = self.place(key)
            self.session.run(["xdotool", "mousemove", "--window", self.window, str(x + w // 2), str(y + h // 2),
                              "click", "1"])

    def screenshot_client(self, artefact=None):
        path = artefact or os.path.join(self.session.root, "screen.png")
        screen = self.session.screenshot(path)
        x, y, w, h = self.geometry()[0]
        return screen.crop((x, y, x + w, y + h))

    def key_image(self, client, key):
        x, y, w, h = self.place(key)
        return client.crop((x, y, x + w, y + h))


def work_area(session):
    prop = session.run(["xprop", "-root", "_NET_WORKAREA"]).stdout.decode()
    return tuple(int(v) for v in prop.split("=")[1].split(",")[:4])


def check_inside(program, area, label):
    (x, y, w, h), (left, right, top, bottom) = program.geometry()
    frame = (x - left, y - top, w + left + right, h + top + bottom)
    ax, ay, aw, ah = area
    check(frame[0] >= ax and frame[1] >= ay and frame[0] + frame[2] <= ax + aw and frame[1] + frame[3] <= ay + ah,
          "%s: the window's frame %s is not inside the work area %s" % (label, frame, area))
    return frame


def check_clicks(session, program, label):
    program.click(*KEYS)
    got = copy_line(session, program, text_expected=True)
    want = "".join(key_character(k) if k != SPACE_KEY else "  " for k in KEYS).encode("utf-8")
    check(got == want, "%s: the keys gave %s, not %s" % (label, describe_text(got), describe_text(want)))


def start_panel(session, top=False):
    height = TOP_PANEL_HEIGHT if top else PANEL_HEIGHT
    panel = session.spawn([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "panel.py"),
                           str(height)] + (["top"] if top else []), log_name="panel.log")
    want = (0, height, LAPTOP[0], LAPTOP[1] - height) if top else (0, 0, LAPTOP[0], LAPTOP[1] - height)
    if not poll(lambda: work_area(session) == want, SCREEN_TIMEOUT, 0.1):
        raise ToolError("the panel left the work area at %s" % (work_area(session),))
    return panel


def case_laptop(case):
    """Opened on a screen too small for the design size: scaled down, all of it inside."""
    area = work_area(case.session)
    program = case.start(kind=FittedProgram)
    program.screenshot_client(case.artefact("opened"))
    check_inside(program, area, "opened")
    client = program.geometry()[0]
    check(client[2] < CLIENT_SIZE[0] and client[3] < CLIENT_SIZE[1],
          "the client area is %dx%d: not scaled down to fit" % client[2:])
    check_clicks(case.session, program, "opened")


def case_resized(case):
    """Made smaller and larger by the window manager: the keys scale and clicks land."""
    program = case.start(kind=FittedProgram)
    for size in ((900, 500), (1300, 700)):
        program.session.run(["xdotool", "windowsize", program.window, str(size[0]), str(size[1])])
        program.wait_placed(size)
        program.screenshot_client(case.artefact("%dx%d" % size))
        check_clicks(case.session, program, "at %dx%d" % size)
        program.click(372)  # the clear key, for the next size


def case_second_copy(case):
    """A second copy opens offset from the first, inside the work area too."""
    area = work_area(case.session)
    first = case.start(kind=FittedProgram, subdirectory="first")
    second = case.start(kind=FittedProgram, subdirectory="second")
    second.screenshot_client(case.artefact("both"))
    a, b = first.geometry()[0], second.geometry()[0]
    check(abs(a[0] - b[0]) >= 16 and abs(a[1] - b[1]) >= 16,
          "the second window opened at %s, on top of the first at %s" % (b[:2], a[:2]))
    check_inside(second, area, "second copy")


def case_remembered(case):
    """Resized and closed, the window opens at that size the next time."""
    first = case.start(kind=FittedProgram)
    size = (1000, 560)
    first.session.run(["xdotool", "windowsize", first.window, str(size[0]), str(size[1])])
    first.wait_placed(size)
    first.close_politely()
    check(first.wait_exit(30.0) == 0, "the program did not end when closed")
    settings = os.path.join(first.config, "velomarin", "settings.ini")
    check(os.path.isfile(settings), "no settings file after the window was resized")
    again = case.start(kind=FittedProgram, subdirectory="again", env={"XDG_CONFIG_HOME": first.config})
    client = again.wait_placed()[0]
    check(client[2:] == size, "the window opened at %dx%d, not the %dx%d it was left at" % (client[2:] + size))
    check_clicks(case.session, again, "reopened")


OPTIONS_RECT = (1190, 510, 140, 30)  # the options menu's button, in the design
SIGNAL_END_TIMEOUT = 20.0  # a bound for a busy machine; the menu itself never closes


def case_signal_with_menu_open(case):
    """SIGTERM with the options menu and a submenu open ends the window at once (the
    menus' own event loops do not hold it), and the size it was given is remembered."""
    first = case.start(kind=FittedProgram)
    size = (1000, 560)
    first.session.run(["xdotool", "windowsize", first.window, str(size[0]), str(size[1])])
    first.wait_placed(size)

    def windows():
        result = first.session.run(["xdotool", "search", "--onlyvisible", "--pid", str(first.process.pid)],
                                   check=False)
        return set(result.stdout.decode().split()) if result.returncode == 0 else set()

    before = windows()
    factor = min(size[0] / CLIENT_SIZE[0], size[1] / CLIENT_SIZE[1])
    x, y, w, h = (round(v * factor) for v in OPTIONS_RECT)
    first.session.run(["xdotool", "mousemove", "--window", first.window, str(x + w // 2), str(y + h // 2),
                       "click", "1"])
    check(poll(lambda: windows() - before, SCREEN_TIMEOUT, 0.1), "the options menu did not open")
    menu = (windows() - before).pop()
    # Its first item opens the languages' submenu: a popup over the popup.
    info = first.window_info(menu)
    left, top = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
    first.session.run(["xdotool", "mousemove", str(left + 30), str(top + 10)])
    check(poll(lambda: len(windows() - before) >= 2, SCREEN_TIMEOUT, 0.1), "the languages' submenu did not open")
    first.screenshot_client(case.artefact("menu-open"))
    first.process.terminate()
    code = first.wait_exit(SIGNAL_END_TIMEOUT)
    check(code == 0, "with the menu open, SIGTERM left the program %s after %.0f s"
          % ("running" if code is None else "ending with %d" % code, SIGNAL_END_TIMEOUT))
    again = case.start(kind=FittedProgram, subdirectory="again", env={"XDG_CONFIG_HOME": first.config})
    client = again.wait_placed()[0]
    check(client[2:] == size, "the window opened at %dx%d, not the %dx%d it was left at" % (client[2:] + size))


def frame_of(program):
    """The frame's (x, y) and the client area's size, once the window holds still."""
    (x, y, w, h), (left, right, top, bottom) = program.wait_placed()
    return (x - left, y - top), (w, h)


def case_remembered_place(case):
    """Moved and resized under a top panel, closed and started again: the frame comes back
    exactly where it was, not shifted by the title bar's height."""
    area = work_area(case.session)
    first = case.start(kind=FittedProgram)
    size = (1000, 560)
    first.session.run(["xdotool", "windowsize", first.window, str(size[0]), str(size[1])])
    first.wait_placed(size)
    # Moved by the window manager as a drag moves it: the frame to (120, 90).
    first.session.run(["wmctrl", "-i", "-r", first.window, "-e", "0,120,90,-1,-1"])
    check(poll(lambda: frame_of(first)[0] == (120, 90), SCREEN_TIMEOUT, 0.1),
          "the window manager did not move the frame to (120, 90): %s" % (frame_of(first),))
    left = frame_of(first)
    first.close_politely()
    check(first.wait_exit(30.0) == 0, "the program did not end when closed")
    again = case.start(kind=FittedProgram, subdirectory="again", env={"XDG_CONFIG_HOME": first.config})
    back = frame_of(again)
    again.screenshot_client(case.artefact("again"))
    check(back == left, "the frame came back at %s, size %s, not at %s, size %s" % (back + left))
    check_inside(again, area, "started again")


def case_title_bar_inside(case):
    """A place remembered above the work area (a panel added since): the title bar comes
    back below the panel, where it can be dragged."""
    config = os.path.join(case.directory, "config")
    os.makedirs(os.path.join(config, "velomarin"))
    with open(os.path.join(config, "velomarin", "settings.ini"), "w", encoding="utf-8") as f:
        f.write("[General]\nversion=1\nwindow.x=200\nwindow.y=4\nwindow.width=1000\nwindow.height=560\n")
    program = case.start(kind=FittedProgram, env={"XDG_CONFIG_HOME": config})
    frame, client = frame_of(program)
    program.screenshot_client(case.artefact("opened"))
    check(frame == (200, TOP_PANEL_HEIGHT) and client == (1000, 560),
          "the frame opened at %s, size %s, not just below the panel at (200, %d)" % (frame, client, TOP_PANEL_HEIGHT))
    check_inside(program, work_area(case.session), "opened")


def case_scaled(case):
    """At 150 % on a 1920 x 1080 screen: the window scaled to fit, all of it inside."""
    area = work_area(case.session)
    program = case.start(kind=FittedProgram, env={"QT_SCALE_FACTOR": "1.5"})
    program.screenshot_client(case.artefact("opened"))
    check_inside(program, area, "at 150 %")
    check_clicks(case.session, program, "at 150 %")


if __name__ == "__main__":
    laptop = main(sys.argv, [("laptop", case_laptop), ("resized", case_resized), ("second-copy", case_second_copy),
                             ("remembered", case_remembered),
                             ("signal-with-menu-open", case_signal_with_menu_open)],
                  "fit.py", prepare=start_panel, tools=("xprop",), screen=LAPTOP)
    large = main(sys.argv, [("scaled", case_scaled)], "fit.py", screen=LARGE)
    under_top_panel = main(sys.argv, [("remembered-place", case_remembered_place),
                                      ("title-bar-inside", case_title_bar_inside)],
                           "fit.py", prepare=lambda session: start_panel(session, top=True), tools=("xprop", "wmctrl"),
                           screen=LAPTOP)
    sys.exit(max(laptop, large, under_top_panel))
