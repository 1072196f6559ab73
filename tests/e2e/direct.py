"""End-to-end tests of direct mode on X11: the keys type into another program, which
keeps the keyboard focus throughout.

    python3 tests/e2e/direct.py PATH/TO/velomarin ARTEFACT_DIR

The other program is tests/text-program.py, a GTK 3 text field that writes its text to a
file after every change and an image pasted into it to another."""

import ctypes
import hashlib
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import (CLEAR_KEY, DELETE_KEY, DIRECT_KEY, FIRST_WORD_KEY, KEY_CHARACTERS,  # noqa: E402
                     PICTURE_NAME, RENDER_KEY, SPACE_KEY, STATUS_LINE_RECT, key_centre, key_character)
from faults import openbox_without_mouse_bindings  # noqa: E402
from steps import FILE_TIMEOUT, check, copy_line, describe_text, file_bytes, main  # noqa: E402
from xsession import ToolError, poll, read_line  # noqa: E402

TEXT_PROGRAM = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "text-program.py")
TEXT_TITLE = "velomarin-text-program"
# Chromium's first start in a new profile.
BROWSER_TIMEOUT = 60.0
# Long enough after typing rests for the borrowed keycodes to be given back.
RESTORE_TIMEOUT = 15.0

GLYPH_KEYS = sorted(KEY_CHARACTERS)
# 50 clicks: every glyph key, its word key, spaces between.
CLICKS = (GLYPH_KEYS + [SPACE_KEY] + [FIRST_WORD_KEY + k for k in GLYPH_KEYS] + [SPACE_KEY] + GLYPH_KEYS)[:50]


def typed(keys):
    return "".join("  " if key == SPACE_KEY else key_character(key) for key in keys)


class TextProgram:
    """The program being written in: its window, its text, what was pasted into it."""

    def __init__(self, case, python, title=TEXT_TITLE, kind=()):
        self.session = case.session
        self.title = title
        self.out = os.path.join(case.directory, title)
        self.process = self.session.spawn([python, TEXT_PROGRAM, self.out, title] + list(kind),
                                          log_name="%s.log" % title)
        ready = poll(lambda: self.text() is not None and self._window(), FILE_TIMEOUT, 0.1)
        if not ready:
            raise ToolError("the text program did not start: " + self.session.log("%s.log" % title)[-2000:])
        self.window = ready
        case.cleanups.append(lambda: self.session.stop_process(self.process))

    def _window(self):
        return next(iter(self.session.windows_named("^%s$" % self.title)), None)

    def text(self):
        data = file_bytes(self.out + ".txt")
        return None if data is None else data.decode("utf-8", "replace")

    def pasted_image(self):
        return file_bytes(self.out + ".png")

    def focus(self):
        self.session.run(["xdotool", "windowactivate", "--sync", self.window])
        check(poll(self.has_focus, FILE_TIMEOUT, 0.05), "the text program never got the keyboard focus")

    def has_focus(self):
        return focused_window(self.session) == self.window

    def wait_text(self, want, what):
        got = poll(lambda: self.text() == want, FILE_TIMEOUT, 0.05)
        check(got, "after %s the text program holds %s; expected %s"
              % (what, describe_text((self.text() or "").encode()), describe_text(want.encode())))


# A textarea that says its text, and what was pasted into it, in the window's title:
# the code points in hex, then the SHA-256 of an image pasted.
CHROMIUM_TITLE = "velomarin-chromium"
CHROMIUM_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>%s</title></head>
<body><textarea id="t" autofocus rows="5" cols="40"></textarea>
<script>
const t = document.getElementById("t");
let pasted = "";
function say() {
  const points = Array.from(t.value).map(c => c.codePointAt(0).toString(16));
  document.title = "%s:" + points.join(",") + ":" + pasted;
}
t.addEventListener("input", say);
t.addEventListener("paste", async e => {
  for (const item of e.clipboardData.items)
    if (item.type === "image/png") {
      e.preventDefault();
      const bytes = await item.getAsFile().arrayBuffer();
      const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
      pasted = Array.from(digest).map(b => b.toString(16).padStart(2, "0")).join("");
      say();
    }
});
say();
</script></body></html>
""" % (CHROMIUM_TITLE, CHROMIUM_TITLE)


class ChromiumPage(TextProgram):
    """Chromium in a real X window, its textarea focused: the program being written in."""

    def __init__(self, case):
        self.session = case.session
        page = os.path.join(case.directory, "textarea.html")
        with open(page, "w") as f:
            f.write(CHROMIUM_PAGE)
        args = ["chromium", "--user-data-dir=" + os.path.join(case.directory, "chromium-profile"),
                "--ozone-platform=x11", "--no-first-run", "--no-default-browser-check", "--disable-gpu",
                "--password-store=basic", "--app=file://" + page]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.process = self.session.spawn(args, log_name="chromium.log")
        case.cleanups.append(lambda: self.session.stop_process(self.process))
        self.window = poll(self._window, BROWSER_TIMEOUT, 0.2)
        if not self.window or self.title() is None:
            raise ToolError("Chromium showed no page: " + self.session.log("chromium.log")[-2000:])

    def _window(self):
        ids = self.session.windows_named("^%s:" % CHROMIUM_TITLE)
        return ids[-1] if ids else None

    def title(self):
        said = self.session.run(["xprop", "-id", self.window, "_NET_WM_NAME"], check=False).stdout.decode()
        start = said.find('"%s:' % CHROMIUM_TITLE)
        if start < 0:
            return None
        parts = said[start + 1:said.rfind('"')].split(":")
        return parts if len(parts) == 3 else None

    def text(self):
        title = self.title()
        return None if title is None else "".join(chr(int(p, 16)) for p in title[1].split(",") if p)

    def pasted_digest(self):
        title = self.title()
        return title[2] if title else ""


# Run in the terminal: its input as raw bytes, written whole to a file after each read.
TERMINAL_RECORDER = """
import os, sys, tty
out = sys.argv[1]
tty.setraw(0)
data = b""
while True:
    with open(out + ".part", "wb") as f:
        f.write(data)
    os.replace(out + ".part", out)
    chunk = os.read(0, 1024)
    if not chunk:
        break
    data += chunk
"""
TERMINAL_TITLE = "velomarin-terminal"


class Terminal(TextProgram):
    """xterm, its input recorded as the bytes a shell would read."""

    def __init__(self, case):
        self.session = case.session
        self.out = os.path.join(case.directory, "terminal-input")
        self.process = self.session.spawn(["xterm", "-title", TERMINAL_TITLE, "-e", sys.executable, "-c",
                                           TERMINAL_RECORDER, self.out], log_name="xterm.log")
        case.cleanups.append(lambda: self.session.stop_process(self.process))
        self.window = poll(lambda: file_bytes(self.out) is not None and self._window(), FILE_TIMEOUT, 0.1)
        if not self.window:
            raise ToolError("xterm did not start: " + self.session.log("xterm.log")[-2000:])

    def _window(self):
        return next(iter(self.session.windows_named("^%s$" % TERMINAL_TITLE)), None)

    def text(self):
        data = file_bytes(self.out)
        return None if data is None else data.decode("utf-8", "replace")


def focused_window(session):
    return session.run(["xdotool", "getwindowfocus"]).stdout.decode().strip()


def keymap(session):
    return session.run(["xmodmap", "-pke"]).stdout


def mapped_codes(session):
    """{keycode: its symbols as xmodmap names them} for every code that holds any."""
    codes = {}
    for line in keymap(session).decode().splitlines():
        code, _, symbols = line.partition("=")
        if symbols.split():
            codes[int(code.split()[1])] = symbols.split()
    return codes


def empty_codes(session):
    held = mapped_codes(session)
    return [int(line.split()[1]) for line in keymap(session).decode().splitlines()
            if line.startswith("keycode") and int(line.split()[1]) not in held]


def glyph_codes(session):
    return sorted(code for code, symbols in mapped_codes(session).items()
                  if any(s.startswith("U000F19") for s in symbols))


def check_focus_kept(text_program, what):
    check(text_program.has_focus(), "after %s the focus is on window %s, not the text program's %s"
          % (what, focused_window(text_program.session), text_program.window))


def click_and_wait(program, text_program, keys, before):
    """Clicks the keys one at a time, each once the one before it has arrived: openbox's
    mouse bindings lose presses at xdotool's full speed (see faults.py)."""
    for key in keys:
        program.click(key)
        before += typed([key])
        text_program.wait_text(before, "the click on key %d" % key)
    return before


def case_typing(case):
    """Started with --direct under openbox's usual bindings (a press focuses and raises
    the window under it): 50 clicks type their characters in order, Backspace takes one
    away, clearing leaves the other program's text alone, the picture key pastes the
    picture; the text program keeps the focus throughout and the keymap is given back
    once typing rests."""
    session = case.session
    before = keymap(session)
    text_program = TextProgram(case, sys.executable)
    text_program.focus()
    program = case.program()
    program.start(args=["--direct"])
    check_focus_kept(text_program, "Velomarin started in direct mode")
    program.screenshot_client(case.artefact("started"))

    # A click with Shift held types the same character: every level of the borrowed
    # keycode carries it.
    got = click_and_wait(program, text_program, CLICKS[:10], "")
    session.run(["xdotool", "keydown", "Shift_L"])
    try:
        got = click_and_wait(program, text_program, CLICKS[10:11], got)
    finally:
        session.run(["xdotool", "keyup", "Shift_L"])
    click_and_wait(program, text_program, CLICKS[11:], got)
    want = typed(CLICKS)
    # The line records what was typed: a click lost on the way shows there too.
    line = copy_line(session, program, text_expected=True)
    check(line == want.encode(), "Velomarin's own line holds %s; expected %s"
          % (describe_text(line), describe_text(want.encode())))
    text_program.wait_text(want, "50 clicks")
    check_focus_kept(text_program, "50 clicks")

    program.click(DELETE_KEY)
    want = want[:-1]
    text_program.wait_text(want, "ein Zeichen löschen")
    program.click(CLEAR_KEY)
    program.click(0)
    want += key_character(0)
    text_program.wait_text(want, "alles Löschen and one more glyph")
    check_focus_kept(text_program, "deleting and clearing")

    program.click(RENDER_KEY)
    pasted = poll(text_program.pasted_image, FILE_TIMEOUT, 0.1)
    picture = file_bytes(os.path.join(program.directory, PICTURE_NAME))
    check(picture, "no %s after the picture key" % PICTURE_NAME)
    check(pasted == picture, "the text program was pasted %s, not the %d bytes of %s"
          % ("%d bytes" % len(pasted) if pasted else "nothing", len(picture), PICTURE_NAME))
    text_program.wait_text(want, "the picture key")  # no text pasted with it
    check_focus_kept(text_program, "the picture key")
    check(poll(lambda: keymap(session) == before, RESTORE_TIMEOUT, 0.2),
          "the keymap is not as it was %.0f s after typing rested" % RESTORE_TIMEOUT)


def case_chromium(case):
    """Chromium's textarea: glyphs arrive, "ein Zeichen löschen" deletes one, the picture
    key pastes the picture (Chromium takes Backspace and Ctrl+V only from the layout's own
    keycodes, by the physical key)."""
    page = ChromiumPage(case)
    page.focus()
    program = case.program()
    program.start(args=["--direct"])
    got = click_and_wait(program, page, GLYPH_KEYS[:2] + [SPACE_KEY] + GLYPH_KEYS[2:3], "")
    program.click(DELETE_KEY)
    page.wait_text(got[:-1], "ein Zeichen löschen")
    program.click(RENDER_KEY)
    picture = poll(lambda: file_bytes(os.path.join(program.directory, PICTURE_NAME)), FILE_TIMEOUT, 0.1)
    check(picture, "no %s after the picture key" % PICTURE_NAME)
    want = hashlib.sha256(picture).hexdigest()
    check(poll(lambda: page.pasted_digest() == want, FILE_TIMEOUT, 0.1),
          "Chromium was pasted %s, not the picture (SHA-256 %s)" % (page.pasted_digest() or "nothing", want))
    page.wait_text(got[:-1], "the picture key")
    check_focus_kept(page, "typing into Chromium")
    case.session.screenshot(case.artefact("chromium"))


def case_crash(case):
    """Killed with SIGKILL while its keycodes carry glyphs, the next run gives them back
    as it starts; it borrows only codes that hold nothing, and a code another program
    maps while it types is left to that program, however often the few codes left
    are used again."""
    session = case.session
    text_program = TextProgram(case, sys.executable)
    text_program.focus()
    first = case.program()
    first.start(args=["--direct"])
    got = click_and_wait(first, text_program, GLYPH_KEYS[:6], "")
    first.process.kill()
    first.process.wait()
    check(glyph_codes(session), "the killed run left no keycode carrying a glyph: nothing to test")

    # Other programs' keys on all but five of the empty codes; one more once it types.
    empty = empty_codes(session)
    check(len(empty) >= 6, "only %d empty keycodes: %s" % (len(empty), empty))
    others = {code: "F13" for code in empty[:-5]}
    late = empty[-5]

    def set_codes(codes):
        if codes:
            session.run(["xmodmap"] + [a for code, sym in codes.items() for a in ("-e", "keycode %d = %s" % (code, sym))])

    case.cleanups.append(lambda: set_codes({code: "" for code in list(others) + [late]}))
    set_codes(others)
    second = case.program()
    second.start(args=["--direct"])
    check(poll(lambda: not glyph_codes(session), FILE_TIMEOUT, 0.1),
          "a new run left the killed run's keycodes %s carrying glyphs" % glyph_codes(session))
    set_codes({late: "F19"})
    # 18 characters on the four codes left: each of them mapped anew again and again.
    click_and_wait(second, text_program, GLYPH_KEYS, got)
    held = mapped_codes(session)
    kept = {code: held.get(code, ["nothing"])[0] for code in list(others) + [late]}
    check(kept == {**others, late: "F19"}, "other programs' keycodes now hold %s" % kept)


def case_terminal(case):
    """Into a terminal the glyphs and the delete go as keys, but the picture key sends no
    Ctrl+V, which bash would take as "quote the next key" (the delete after it would then
    be typed as a literal DEL): the picture stays on the clipboard and the status line
    says why."""
    terminal = Terminal(case)
    terminal.focus()
    program = case.program()
    program.start(args=["--direct"])
    got = click_and_wait(program, terminal, GLYPH_KEYS[:2], "")
    program.click(RENDER_KEY)
    check(poll(lambda: file_bytes(os.path.join(program.directory, PICTURE_NAME)), FILE_TIMEOUT, 0.1),
          "no %s after the picture key" % PICTURE_NAME)
    program.screenshot_client(case.artefact("picture-key"))  # the status line says why nothing was pasted
    program.click(DELETE_KEY)
    erased = poll(lambda: next((got + erase for erase in ("\x7f", "\b") if terminal.text() == got + erase), None),
                  FILE_TIMEOUT, 0.05)
    check(erased, "after the picture key and a delete the terminal read %s; expected %s and one erase"
          % (describe_text((terminal.text() or "").encode()), describe_text(got.encode())))
    check_focus_kept(terminal, "typing into the terminal")


# A session bus that starts no service when asked for it.
BUS_WITHOUT_SERVICES = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def start_session_bus(case, services=True):
    """A session bus of the case's own, on which the accessibility bus starts when asked
    for (without services, only once started by hand): the programs started after it tell
    it where their keyboard focus is."""
    session = case.session
    config = ["--session"]
    if not services:
        path = os.path.join(case.directory, "session-bus.conf")
        with open(path, "w") as f:
            f.write(BUS_WITHOUT_SERVICES % case.directory)
        config = ["--config-file=" + path]
    read_end, write_end = os.pipe()
    bus = session.spawn(["dbus-daemon"] + config + ["--nofork", "--nopidfile", "--print-address=%d" % write_end],
                        pass_fds=(write_end,), log_name="dbus.log")
    os.close(write_end)
    try:
        address = read_line(read_end, FILE_TIMEOUT, "dbus-daemon gave no address", "dbus-daemon ended",
                            lambda: session.log("dbus.log"))
    finally:
        os.close(read_end)
    session.env["DBUS_SESSION_BUS_ADDRESS"] = address
    case.cleanups.append(lambda: (session.env.pop("DBUS_SESSION_BUS_ADDRESS", None), session.stop_process(bus)))


def status_line(program):
    x, y, w, h = STATUS_LINE_RECT
    return program.screenshot_client().crop((x, y, x + w, y + h)).tobytes()


def steady_status_line(program):
    """The status line once two looks in a row agree."""
    seen = [status_line(program)]

    def steady():
        seen.append(status_line(program))
        return seen[-1] == seen[-2]
    check(poll(steady, FILE_TIMEOUT, 0.1), "the status line never kept still")
    return seen[-1]


def case_password(case):
    """A password field focused in another program (its role said over AT-SPI): the keys
    type into it, but the window's line keeps none of it, so the copy key cannot give it
    away, and the status line says so; back in an ordinary field the line records again."""
    start_session_bus(case)
    text_program = TextProgram(case, sys.executable)
    password = TextProgram(case, sys.executable, "velomarin-password", ["password"])
    text_program.focus()
    program = case.program()
    program.start(args=["--direct"])
    got = click_and_wait(program, text_program, GLYPH_KEYS[:1], "")
    before = steady_status_line(program)
    password.focus()
    check(poll(lambda: status_line(program) != before, FILE_TIMEOUT, 0.1),
          "the status line never changed once a password field had the focus")
    program.screenshot_client(case.artefact("password-field"))
    secret = click_and_wait(program, password, GLYPH_KEYS[1:3] + [SPACE_KEY], "")
    program.click(DELETE_KEY)
    password.wait_text(secret[:-1], "ein Zeichen löschen in the password field")
    line = copy_line(case.session, program, text_expected=True)
    check(line == got.encode(), "after typing into a password field the line holds %s; expected %s"
          % (describe_text(line), describe_text(got.encode())))

    before = steady_status_line(program)
    text_program.focus()
    check(poll(lambda: status_line(program) != before, FILE_TIMEOUT, 0.1),
          "the status line still speaks of a password field once it lost the focus")
    got = click_and_wait(program, text_program, GLYPH_KEYS[3:4], got)
    line = copy_line(case.session, program, text_expected=True)
    check(line == got.encode(), "back in an ordinary field the line holds %s; expected %s"
          % (describe_text(line), describe_text(got.encode())))


def case_password_first(case):
    """A password field already focused when direct mode comes on (no focus event tells of
    it): the keys type into it, the line keeps none of it, the copy key copies none of it."""
    start_session_bus(case)
    password = TextProgram(case, sys.executable, "velomarin-password", ["password"])
    password.focus()
    program = case.program()
    program.start(args=["--direct"])
    program.screenshot_client(case.artefact("started"))
    secret = click_and_wait(program, password, GLYPH_KEYS[:3] + [SPACE_KEY] + GLYPH_KEYS[3:4], "")
    line = copy_line(case.session, program)
    check(not any(key_character(k).encode() in line for k in GLYPH_KEYS[:4]),
          "typed into a password field focused beforehand, the copy key copied %s" % describe_text(line))
    check(password.text() == secret, "the password field holds %s; expected %s"
          % (describe_text(password.text().encode()), describe_text(secret.encode())))


def case_password_bus_later(case):
    """Direct mode on before the session has an accessibility bus: once the bus appears,
    a password field focused there keeps its text out of the line."""
    start_session_bus(case, services=False)
    program = case.program()
    program.start(args=["--direct"])
    session = case.session
    launcher = session.spawn(["/usr/libexec/at-spi-bus-launcher"], log_name="at-spi-bus-launcher.log")
    case.cleanups.append(lambda: session.stop_process(launcher))

    def bus_there():
        asked = session.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"], check=False)
        return b"boolean true" in asked.stdout
    check(poll(bus_there, FILE_TIMEOUT, 0.1), "the accessibility bus never appeared: "
          + session.log("at-spi-bus-launcher.log")[-2000:])
    password = TextProgram(case, sys.executable, "velomarin-password", ["password"])
    password.focus()
    secret = click_and_wait(program, password, GLYPH_KEYS[:2], "")
    line = copy_line(session, program)
    check(not any(key_character(k).encode() in line for k in GLYPH_KEYS[:2]),
          "typed into a password field once the accessibility bus appeared, the copy key copied %s"
          % describe_text(line))
    check(password.text() == secret, "the password field holds %s" % describe_text(password.text().encode()))


def takes_input(session, window):
    """The window's input hint and whether it offers WM_TAKE_FOCUS, as the window
    manager reads them; None when the window is gone."""
    result = session.run(["xprop", "-id", window, "WM_HINTS", "WM_PROTOCOLS"], check=False)
    if result.returncode != 0:
        return None
    text = result.stdout.decode()
    return "input or input focus: True" in text, "WM_TAKE_FOCUS" in text


def switch(program, on):
    """Clicks the switch key and waits for the window to say what the window manager
    needs (Qt may make the X window anew for the new flags); it keeps its place."""
    place = program.client_origin()
    program.click(DIRECT_KEY)
    want = (False, False) if on else (True, True)

    def switched():
        program.window = program._find_window(FILE_TIMEOUT)
        return takes_input(program.session, program.window) == want

    check(poll(switched, FILE_TIMEOUT, 0.1), "switched %s, the window's (input hint, WM_TAKE_FOCUS) are %s, not %s"
          % ("on" if on else "off", takes_input(program.session, program.window), want))
    check(program.client_origin() == place, "switching direct mode moved the window from %s to %s"
          % (place, program.client_origin()))


def case_switch(case):
    """Switched on and off with its key: on, the window takes no focus and its keys
    type into the other program; off, the keymap is as it was and a click gives the
    window the focus again."""
    session = case.session
    before = keymap(session)
    text_program = TextProgram(case, sys.executable)
    program = case.start()
    switch(program, True)
    # Clicked in the ordinary way, the window has the focus: a key typed now would come
    # back to it, and goes only into the line.
    check(poll(lambda: focused_window(session) == program.window, FILE_TIMEOUT, 0.05),
          "Velomarin does not have the focus after its switch key was clicked")
    program.click(0)
    line = copy_line(session, program, text_expected=True)
    check(line == key_character(0).encode(), "a key clicked while Velomarin has the focus left the line %s"
          % describe_text(line))
    check(text_program.text() == "", "a key clicked while Velomarin has the focus typed into the text program")
    program.click(CLEAR_KEY)
    text_program.focus()
    want = click_and_wait(program, text_program, [2, SPACE_KEY, 149], "")
    check_focus_kept(text_program, "three clicks")
    program.screenshot_client(case.artefact("on"))

    switch(program, False)
    check(keymap(session) == before, "switched off, the keymap is not as it was")
    program.click(0)
    check(poll(lambda: focused_window(session) != text_program.window, FILE_TIMEOUT, 0.05),
          "switched off, a click on Velomarin leaves the focus with the text program")
    check(text_program.text() == want, "switched off, a click typed into the text program: %s"
          % describe_text(text_program.text().encode()))


def click_at_rate(session, points, rate):
    """Clicks the screen points through XTEST, `rate` a second, each click moving there
    first: as fast as a user's bursts, which xdotool's own pauses never reach. The X
    server spaces the clicks itself (XTEST's delays), so that a busy machine cannot
    bunch them."""
    x11, xtest = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    for name in ("XFlush", "XSync", "XCloseDisplay"):
        getattr(x11, name).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if name == "XSync" else [])
    xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(session.display.encode())
    check(display, "could not open the display %s" % session.display)
    try:
        for i, (x, y) in enumerate(points):
            xtest.XTestFakeMotionEvent(display, -1, x, y, 0 if i == 0 else int(1000 / rate))
            xtest.XTestFakeButtonEvent(display, 1, 1, 0)
            xtest.XTestFakeButtonEvent(display, 1, 0, 0)
        x11.XSync(display, 0)
    finally:
        x11.XCloseDisplay(display)


def clicks_at_rates(case, target, what):
    """Bursts of clicks at 16, 30 and 49 a second under openbox's usual bindings, which
    hold each press until the window manager has taken in the keymap changes before it.
    Each burst starts once the borrowed keycodes were given back, so that its first click,
    and every glyph's first click after it, needs a keycode mapped anew: every click is
    counted once, in order, in the line and in the target."""
    program = case.program()
    program.start(args=["--direct"])
    got = ""
    for burst, rate in enumerate((16, 30, 49)):
        check(poll(lambda: not glyph_codes(case.session), RESTORE_TIMEOUT, 0.2),
              "the keycodes %s still carry glyphs %.0f s after typing rested" % (glyph_codes(case.session),
                                                                                 RESTORE_TIMEOUT))
        # Each burst in another order, the glyphs with their word keys and spaces.
        keys = [GLYPH_KEYS[(i * (burst + 1) + burst) % len(GLYPH_KEYS)] + (FIRST_WORD_KEY if i % 5 == 3 else 0)
                for i in range(40)]
        keys[19] = SPACE_KEY
        ox, oy = program.client_origin()
        click_at_rate(case.session, [(ox + x, oy + y) for x, y in (program.scaled(*key_centre(k)) for k in keys)],
                      rate)
        want = got + typed(keys)
        arrived = poll(lambda: target.text() == want, FILE_TIMEOUT, 0.05)
        # The line too: a click misread shows there, a key misread only in the target.
        line = copy_line(case.session, program, text_expected=True)
        check(arrived and line == want.encode(),
              "after 40 clicks at %d a second into %s, expected %s, the line holds %s and the target %s"
              % (rate, what, describe_text(want[len(got):].encode()), describe_text(line[len(got.encode()):]),
                 describe_text((target.text() or "")[len(got):].encode())))
        got = want
    check_focus_kept(target, "clicks at 16, 30 and 49 a second")


def case_rate_few_codes(case):
    """Fast clicks with only three keycodes left to borrow, each mapped anew again and again
    within a burst: a keycode is never mapped anew while the target may still have to
    read a key sent on it (see clicks_at_rates)."""
    session = case.session
    empty = empty_codes(session)
    others = empty[:-3]

    def set_codes(symbol):
        session.run(["xmodmap"] + [a for code in others for a in ("-e", "keycode %d = %s" % (code, symbol))])

    case.cleanups.append(lambda: set_codes(""))
    set_codes("F13")
    text_program = TextProgram(case, sys.executable)
    text_program.focus()
    clicks_at_rates(case, text_program, "the GTK field")


def case_rate(case):
    """Fast clicks into a GTK text field (see clicks_at_rates)."""
    text_program = TextProgram(case, sys.executable)
    text_program.focus()
    clicks_at_rates(case, text_program, "the GTK field")


def case_rate_terminal(case):
    """Fast clicks into xterm, which reads the keymap through Xlib (see clicks_at_rates)."""
    terminal = Terminal(case)
    terminal.focus()
    clicks_at_rates(case, terminal, "xterm")


def case_burst(case):
    """50 clicks at xdotool's full speed, under an openbox without mouse bindings (the
    session's from here on), arrive whole and in order."""
    openbox_without_mouse_bindings(case.session)
    text_program = TextProgram(case, sys.executable)
    text_program.focus()
    program = case.program()
    program.start(args=["--direct"])
    program.click(*CLICKS)
    want = typed(CLICKS)
    line = copy_line(case.session, program, text_expected=True)
    check(line == want.encode(), "Velomarin's own line holds %s; expected %s"
          % (describe_text(line), describe_text(want.encode())))
    text_program.wait_text(want, "50 clicks at full speed")
    check_focus_kept(text_program, "50 clicks at full speed")


# The burst last: it replaces the window manager.
CASES = [
    ("typing", case_typing),
    ("switch", case_switch),
    ("chromium", case_chromium),
    ("crash", case_crash),
    ("terminal", case_terminal),
    ("password", case_password),
    ("password_first", case_password_first),
    ("password_bus_later", case_password_bus_later),
    ("rate", case_rate),
    ("rate_terminal", case_rate_terminal),
    ("rate_few_codes", case_rate_few_codes),
    ("burst", case_burst),
]

if __name__ == "__main__":
    sys.exit(main(sys.argv, CASES, "direct.py", tools=("xmodmap", "chromium", "xterm", "dbus-daemon")))
