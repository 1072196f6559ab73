"""The program under test from the outside: where its keys are, what they insert, and one
running copy of it driven through xdotool."""

import itertools
import math
import os
import re
import shutil
import subprocess
import time

from pictures import dark_pixels, ink_on_face
from xsession import ToolError, poll

WINDOW_TITLE = "Velomarin"
CLIENT_SIZE = (1350, 730)
PICTURE_NAME = "vavazoduv.png"
PREVIEW_AT = (30, 650)
DISPLAY_RECT = (30, 600, 1250, 50)
FONT_FILE = os.path.join("velomarin", "nasin-nanpa-ucsur.otf")
# The window coming up and drawing its keys, on a machine that CI keeps busy.
WINDOW_TIMEOUT = 60.0

FIRST_WORD_KEY = 190
SPACE_KEY, RENDER_KEY, CLEAR_KEY, DELETE_KEY, COPY_KEY = 370, 371, 372, 373, 374
DIRECT_KEY = 390  # switches direct mode
ACTION_KEYS = {
    SPACE_KEY: (370, 510, 220, 30),
    DIRECT_KEY: (1190, 560, 140, 30),
    RENDER_KEY: (900, 510, 280, 30),
    CLEAR_KEY: (605, 510, 220, 30),
    DELETE_KEY: (135, 510, 220, 30),
    COPY_KEY: (900, 560, 280, 30),
}
STATUS_LINE_RECT = (30, 565, 860, 24)  # where the window says what was left out

# The characters some keys insert, written out on their own (not taken from the
# program's table): one key from every part of the keyboard and the gaps in the code
# points after U+F1988.
KEY_CHARACTERS = {
    0: 0xF1900, 2: 0xF1902, 4: 0xF1904, 17: 0xF1911, 33: 0xF1921, 59: 0xF193B, 60: 0xF193C,
    92: 0xF195C, 119: 0xF1977, 120: 0xF1978, 125: 0xF197D, 136: 0xF1988, 137: 0xF1990, 138: 0xF1991,
    140: 0xF199C, 142: 0xF19A0, 148: 0xF19A6, 149: 0xF19AE,
}


def key_character(key):
    glyph = key - FIRST_WORD_KEY if key >= FIRST_WORD_KEY else key
    return chr(KEY_CHARACTERS[glyph])


def key_rect(key):
    """(x, y, width, height) of a key in client coordinates."""
    if key in ACTION_KEYS:
        return ACTION_KEYS[key]
    if FIRST_WORD_KEY <= key < FIRST_WORD_KEY + 150:
        x, y, w, _ = key_rect(key - FIRST_WORD_KEY)
        return x + 700, y, w, 24
    if not 0 <= key < 150:
        raise ValueError("no key %d" % key)
    height = 25 if key < 5 else 24
    if key < 120:
        block, row, column = key // 60, (key % 60) // 5, key % 5
        return 10 + 320 * block + 60 * column, 10 + 30 * row, 50, height
    row, place = (key - 120) // 10, (key - 120) % 10
    return 10 + 60 * place + 20 * (place // 5), 400 + 30 * row, 50, height


def fitted_key_rect(key, width, height):
    """(x, y, width, height) of a key in a client area of that size, as the window scales
    its design into it: one factor, the keyboard centred across, each edge rounded."""
    factor = min(width / CLIENT_SIZE[0], height / CLIENT_SIZE[1])
    offset = max(0, (width - _round(CLIENT_SIZE[0] * factor)) // 2)
    x, y, w, h = key_rect(key)
    left, top = _round(x * factor) + offset, _round(y * factor)
    return left, top, _round((x + w) * factor) + offset - left, _round((y + h) * factor) - top


def _round(value):
    return int(math.floor(value + 0.5))  # as C++'s lround, not to even


def key_centre(key):
    x, y, w, h = key_rect(key)
    return x + w // 2, y + h // 2


class Program:
    """One run of a copy of the executable, in a directory of its own."""

    _runs = itertools.count(1)

    def __init__(self, session, executable, directory=None, cache=None, env=None, scale=1):
        """A copy of the executable in `directory`; with no directory, the executable
        where it lies (an installed one). env: variables the run gets on top of the
        session's; scale: the screen's device pixels per 1/96 inch, as QT_SCALE_FACTOR in
        env sets it."""
        self.session = session
        self.env = env or {}
        self.scale = scale
        if directory is None:
            self.directory, self.path = os.path.dirname(executable), executable
        else:
            self.directory = directory
            self.path = os.path.join(directory, "velomarin")
            os.makedirs(directory, exist_ok=True)
            shutil.copy2(executable, self.path)
        self.cache = cache or session.cache
        self.process = None
        self.window = None
        self.log_name = "velomarin-%d.log" % next(Program._runs)

    def start(self, timeout=WINDOW_TIMEOUT, prefix=(), args=()):
        """Starts the program with its arguments, through a prefix command such as
        prlimit when given, and waits for its keys. The time allowed is a bound for a
        machine busy with other work, not a pause: a window that comes up at once is used
        at once."""
        env = dict(self.session.env, XDG_CACHE_HOME=self.cache, **self.env)
        self.process = self.session.spawn(list(prefix) + [self.path] + list(args), env=env, log_name=self.log_name,
                                          cwd=env["HOME"])
        self.window = self._find_window(timeout)
        # Ready once the keyboard is drawn: the copy key's caption has ink.
        ready = poll(lambda: self.has_ink(self.screenshot_client(), COPY_KEY), timeout, 0.1)
        if not ready:
            raise ToolError("the window never showed its keys")
        return self

    def _find_window(self, timeout):
        # Searched for afresh in every round: a window found by its name before it was
        # mapped may be replaced by another (Qt makes a platform window anew when it must),
        # and a program that ends at start-up is told at once.
        deadline = time.monotonic() + timeout
        states = {}
        while True:
            if self.process.poll() is not None:
                raise ToolError("the program ended with exit code %d before it showed a window; output: %s"
                                % (self.process.returncode, self.output()[-2000:]))
            found = self.session.run(["xdotool", "search", "--name", "^%s$" % WINDOW_TITLE], check=False)
            ids = found.stdout.decode().split() if found.returncode == 0 else []
            states = {w: self.window_info(w).get("Map State") for w in ids}
            viewable = [w for w in ids if states[w] == "IsViewable"]
            if viewable:
                return viewable[0]
            if time.monotonic() >= deadline:
                if not ids:
                    raise ToolError("no window named %s within %.0f s; program output: %s"
                                    % (WINDOW_TITLE, timeout, self.output()[-2000:]))
                raise ToolError("no window named %s became viewable within %.0f s (map states %s); output: %s"
                                % (WINDOW_TITLE, timeout, states, self.output()[-2000:]))
            time.sleep(0.1)

    def window_info(self, window=None):
        result = self.session.run(["xwininfo", "-id", str(window or self.window)], check=False)
        info = {}
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            match = re.match(r"\s*([^:]+):\s*(.*)$", line)
            if match:
                info[match.group(1).strip()] = match.group(2).strip()
        return info

    def client_origin(self):
        info = self.window_info()
        return int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])

    def client_size(self):
        info = self.window_info()
        return int(info["Width"]), int(info["Height"])

    def title(self):
        return self.session.run(["xdotool", "getwindowname", self.window]).stdout.decode().rstrip("\n")

    # --- input -------------------------------------------------------------------

    def scaled(self, *values):
        return [round(v * self.scale) for v in values]

    def click(self, *keys):
        for key in keys:
            x, y = self.scaled(*key_centre(key))
            self.session.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1"])

    # --- the screen --------------------------------------------------------------

    def screenshot_client(self, artefact=None):
        """The whole screen, and the window's client area cut from it."""
        path = artefact or os.path.join(self.session.root, "screen.png")
        screen = self.session.screenshot(path)
        x, y = self.client_origin()
        w, h = self.scaled(*CLIENT_SIZE)
        return screen.crop((x, y, x + w, y + h))

    def key_image(self, client, key):
        x, y, w, h = self.scaled(*key_rect(key))
        return client.crop((x, y, x + w, y + h))

    def has_ink(self, client, key):
        """Whether the key shows a caption on its face: compared with the face, not with
        black, so that a window not painted yet (black) never counts."""
        return len(ink_on_face(self.key_image(client, key), inset=4)) > 10

    @staticmethod
    def display_ink(client):
        x, y, w, h = DISPLAY_RECT
        return dark_pixels(client.crop((x, y, x + w, y + h)))

    def wait_display_change(self, before, timeout=5.0):
        """Waits until the text display differs from how it looked in `before`, which
        shows that every click sent so far has been handled."""
        x, y, w, h = DISPLAY_RECT
        old = before.crop((x, y, x + w, y + h)).tobytes()
        changed = poll(lambda: self.screenshot_client().crop((x, y, x + w, y + h)).tobytes() != old,
                       timeout, 0.05)
        if not changed:
            raise ToolError("the text display did not change within %.0f s" % timeout)

    # --- the end -----------------------------------------------------------------

    def close_politely(self):
        """Asks the window manager to close the window (WM_DELETE_WINDOW)."""
        if shutil.which("wmctrl"):
            self.session.run(["wmctrl", "-i", "-c", self.window])
        else:
            self.session.run(["xdotool", "windowactivate", "--sync", self.window,
                              "key", "--clearmodifiers", "alt+F4"])

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        """Ends the run whatever state it is in: a polite close first, then a signal."""
        if self.process is None:
            return
        if self.process.poll() is None and self.window:
            try:
                self.close_politely()
                self.wait_exit(5.0)
            except ToolError:
                pass
        self.session.stop_process(self.process)

    def output(self):
        return self.session.log(self.log_name)
