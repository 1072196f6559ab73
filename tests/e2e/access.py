"""End-to-end tests of what screen readers and the keyboard alone get of the window: the
real program in its own X server and its own session bus with the accessibility bus on
it, read through AT-SPI (pyatspi) as a screen reader reads it, and driven with the
keyboard alone.

    python3 tests/e2e/access.py PATH/TO/velomarin ARTEFACT_DIR

Screenshots of the focused key at 100 % and 200 % stay in ARTEFACT_DIR for a person to
look at."""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
_here = os.path.dirname(os.path.abspath(__file__))
# This folder has a typing.py of its own: the standard one must be loaded first, for gi.
sys.path = [p for p in sys.path if os.path.abspath(p or ".") != _here]
import typing  # noqa: E402,F401
sys.path.insert(0, _here)

import xsession  # noqa: E402
import struct  # noqa: E402
import time  # noqa: E402

import steps  # noqa: E402
from program import PICTURE_NAME, key_rect  # noqa: E402
from steps import CLIPBOARD_TIMEOUT, Failed, check, describe_text, wait_clipboard_change  # noqa: E402
from xsession import ToolError, poll  # noqa: E402

KEY_DATA = os.path.join(_here, "..", "..", "words", "keys.tsv")
EVENT_TIMEOUT = 30.0
# Large enough for the window at 200 %.
SCREEN = (2800, 1600)
TOKI, PONA = "\U000F196C", "\U000F1954"
TOKI_KEY, PONA_KEY, SONA_KEY, CART_START, CART_END = 108, 84, 97, 137, 138
RENDER_KEY = 371
# The command keys as they stand on screen, row by row, left to right.
COMMANDS_ON_SCREEN = ["ein Zeichen l\u00f6schen", "Leerzeichen (2x)", "alles L\u00f6schen",
                      "\u00dcbertrag Bild Clipboard", "Optionen", "Text kopieren als Zeichencode", "direkt tippen"]
# What a voice says for the keys whose captions are no words to say, by code point.
SPOKEN = {0xF1990: "Kartusche Anfang", 0xF1991: "Kartusche Ende", 0xF1992: "Kartusche verl\u00e4ngert",
          0xF199C: "Punkt", 0xF199D: "Doppelpunkt", 0xF1986: "n, Summlaut"}

pyatspi = None  # imported once the session bus is there
GLib = None


def key_words():
    """(code point, spoken word) of glyph key i, for every i, from the keys' data file."""
    rows = []
    with open(KEY_DATA, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            point, _, caption, full = line.rstrip("\n").split("\t")
            cp = int(point, 16)
            rows.append((cp, SPOKEN.get(cp, full if full != "-" else caption)))
    return rows


def start_buses(session):
    """A session bus of the test's own, on which the accessibility bus starts when asked
    for (D-Bus activation of at-spi-bus-launcher), for the program and for this script."""
    global pyatspi, GLib
    read_end, write_end = os.pipe()
    session.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=%d" % write_end],
                  pass_fds=(write_end,), log_name="dbus.log")
    os.close(write_end)
    try:
        address = xsession.read_line(read_end, EVENT_TIMEOUT, "dbus-daemon gave no address", "dbus-daemon ended",
                                     lambda: session.log("dbus.log"))
    finally:
        os.close(read_end)
    session.env["DBUS_SESSION_BUS_ADDRESS"] = address
    session.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ["DISPLAY"] = session.display
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    import pyatspi as atspi
    from gi.repository import Atspi, GLib as glib
    pyatspi, GLib = atspi, glib
    # Each call waits for the program's answer up to the bound of any event's wait: the
    # library's own 0.8 s is often passed by a window on a machine at full load, and the
    # call then fails as if the window had hung (an event's source unnamed, a query lost).
    Atspi.set_timeout(int(EVENT_TIMEOUT * 1000), -1)


class Events:
    """AT-SPI events of some kinds, as they come: what each said when it came, since its
    source may have changed by the time it is looked at."""

    def __init__(self, *kinds):
        self.kinds = kinds
        self.seen = []
        pyatspi.Registry.registerEventListener(self._note, *kinds)

    def _note(self, event):
        try:
            self.seen.append({"type": event.type, "name": event.source.name, "role": event.source.getRoleName(),
                              "data": event.any_data, "detail1": event.detail1})
        except Exception as error:  # a source gone meanwhile
            self.seen.append({"type": event.type, "error": str(error)})

    def pump(self):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def wait(self, predicate, what, timeout=EVENT_TIMEOUT):
        found = poll(lambda: (self.pump(), next((e for e in self.seen if predicate(e)), None))[1], timeout, 0.02)
        if found is None:
            raise Failed("no %s within %.0f s; events seen: %s" % (what, timeout, self.seen[-10:]))
        return found

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._note, *self.kinds)


def application(pid, timeout=EVENT_TIMEOUT):
    """The program of process pid on the bus, once it shows its window. A run of the
    program that has ended can stay on the desktop's list for a while: its tree
    answers nothing, or only in part."""
    def find():
        context = GLib.MainContext.default()  # the list's changes as they came
        while context.pending():
            context.iteration(False)
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid and app.name == "velomarin" and app.childCount:
                    return app
            except Exception:  # an application gone meanwhile
                continue
        return None
    app = poll(find, timeout, 0.1)
    check(app is not None, "the program never showed on the accessibility bus")
    return app


def children(obj):
    return [obj.getChildAtIndex(i) for i in range(obj.childCount)]


def frame_of(app):
    frames = children(app)
    check(len(frames) == 1, "the program shows %d top-level objects" % len(frames))
    return frames[0]


def child_by_role(frame, role):
    found = [c for c in children(frame) if c.getRoleName() == role]
    check(found, "no %s among the window's children: %s" % (role, [c.getRoleName() for c in children(frame)]))
    return found[0]


# The key grid's panels as they stand in the tree, with how many keys each holds.
PANELS = [("Glyphen", 150), ("W\u00f6rter", 150), ("Befehle", 7)]


def panels_of(frame):
    return [c for c in children(frame) if c.getRoleName() == "panel"]


def keys_of(frame):
    """The push buttons of the window, in the tree's order: the key grid's panels' keys."""
    return [k for p in panels_of(frame) for k in children(p) if k.getRoleName() == "push button"]


def display_text(frame):
    text = child_by_role(frame, "text").queryText()
    return text.getText(0, -1), text.caretOffset


def activate(program):
    program.session.run(["xdotool", "windowactivate", "--sync", program.window])


def press(program, *keys, delay=15):
    program.session.run(["xdotool", "key", "--delay", str(delay)] + list(keys), timeout=120.0)


def focused(name):
    return lambda e: e["type"].startswith("object:state-changed:focused") and e["detail1"] == 1 and e.get("name") == name


def start(case, **kwargs):
    program = case.start(**kwargs)
    return program, frame_of(application(program.process.pid))


def case_tree(case):
    """Every key is in the tree, focusable, named once for each kind of key, with its
    code point in its description (and not its word again); the window is a frame with
    its title; the keys stand in three named panels, glyphs, words and commands; the
    commands stand in the tree as on screen."""
    _, frame = start(case)
    check(frame.getRoleName() == "frame" and frame.name == "Velomarin",
          "the window is a %s named %r" % (frame.getRoleName(), frame.name))
    panels = [(p.name, len([k for k in children(p) if k.getRoleName() == "push button"])) for p in panels_of(frame)]
    check(panels == PANELS, "the keys stand in the panels %s" % panels)
    check(not [c for c in children(frame) if c.getRoleName() == "push button"], "a key stands outside the panels")
    buttons = keys_of(frame)
    names = [b.name for b in buttons]
    check(len(buttons) == 307, "%d push buttons in the tree" % len(buttons))
    unfocusable = [b.name for b in buttons if not b.getState().contains(pyatspi.STATE_FOCUSABLE)]
    check(not unfocusable, "%d keys can't take the focus: %s" % (len(unfocusable), unfocusable[:5]))
    check(len(set(names)) == len(names), "two keys share a name: %s"
          % sorted({n for n in names if names.count(n) > 1})[:5])
    by_name = {b.name: b for b in buttons}
    for i, (cp, word) in enumerate(key_words()):
        for name in ("%s, Glyphe" % word, "%s, Wort" % word):
            check(name in by_name, "glyph key %d: no key named %r" % (i, name))
            description = by_name[name].description
            check("U+%X" % cp in description, "%r is described as %r, without its code point" % (name, description))
            check(word not in description, "%r is described as %r: its word twice" % (name, description))
    commands = [n for n in names if n in COMMANDS_ON_SCREEN]
    check(commands == COMMANDS_ON_SCREEN, "the commands stand in the tree as %s" % commands)
    check("neben dem Programm" in by_name[COMMANDS_ON_SCREEN[3]].description,
          "the picture key of a program in a writable folder says %r" % by_name[COMMANDS_ON_SCREEN[3]].description)


def case_candidates(case):
    """The keys a word being typed can still become say so in their description, the
    others not, and their count is announced: "ko" fits ko, kon and kokosila."""
    events = Events("object:property-change:accessible-name")
    try:
        program, frame = start(case)
        activate(program)
        program.session.run(["xdotool", "type", "--delay", "20", "ko"])
        events.wait(lambda e: e.get("role") == "notification" and str(e.get("name")) == "3 passende Tasten",
                    "the count of the keys 'ko' fits announced")
        by_name = {k.name: k for k in keys_of(frame)}
        for word in ("ko", "kon", "kokosila"):
            for kind in ("Glyphe", "Wort"):
                description = by_name["%s, %s" % (word, kind)].description
                check(description.startswith("passt zu ko, U+"), "%s, %s is described as %r" % (word, kind, description))
        description = by_name["kala, Glyphe"].description
        check(description.startswith("U+"), "kala, which 'ko' does not fit, is described as %r" % description)
    finally:
        events.close()


def case_display(case):
    """Clicks make a line the display reads as words, a cartouche as "[ sona pona ]", with
    the caret at its end; each click's word arrives as a text-changed event; a word being
    typed is read as such; the caret follows the cursor."""
    events = Events("object:text-changed:insert", "object:text-caret-moved")
    try:
        program, frame = start(case)
        program.click(TOKI_KEY)
        events.wait(lambda e: e.get("role") == "text" and str(e.get("data")) == "toki", "text-changed event for 'toki'")
        program.click(PONA_KEY, CART_START, SONA_KEY, PONA_KEY, CART_END)
        events.wait(lambda e: e.get("role") == "text" and str(e.get("data")).strip() == "]", "text-changed event for ']'")
        text, caret = display_text(frame)
        check(text == "toki pona [ sona pona ]", "the display reads %r" % text)
        check(caret == len(text), "the caret is at %d of %d" % (caret, len(text)))
        activate(program)
        press(program, "Home")
        events.wait(lambda e: e["type"] == "object:text-caret-moved" and e["detail1"] == 0, "caret moved to 0 by Home")
        check(display_text(frame)[1] == 0, "after Home the caret is at %d" % display_text(frame)[1])
        press(program, "End")
        program.session.run(["xdotool", "type", "--delay", "20", "ko"])
        events.wait(lambda e: e.get("role") == "text" and "getippt" in str(e.get("data")), "text-changed event for 'ko'")
        text, _ = display_text(frame)
        check(text == "toki pona [ sona pona ] ko, getippt", "with 'ko' typed the display reads %r" % text)
    finally:
        events.close()


# What a screen reader asks of the line: every kind of boundary, before, at and after
# every offset (and one either side of the text). Each must be answered: a window that
# spins on one answers nothing more, so a call unanswered within every call's bound (set
# in start_buses) is a hang; a slow answer on a loaded machine is none.
QUERY_BOUND = EVENT_TIMEOUT / 2  # seconds: the calls' own bound is twice this
QUERIES = ("getTextBeforeOffset", "getTextAtOffset", "getTextAfterOffset")


def case_text_queries(case):
    """Every text query on the line answers at once, whatever the line holds: empty, spaces
    alone, a sentence's end, a Latin name, a cartouche. A word or sentence query on spaces
    once kept the window's thread spinning for good."""
    boundaries = [getattr(pyatspi, "TEXT_BOUNDARY_" + kind) for kind in
                  ("CHAR", "WORD_START", "WORD_END", "SENTENCE_START", "SENTENCE_END", "LINE_START", "LINE_END")]
    program, frame = start(case)
    activate(program)
    for typed in ([], ["shift+space"], ["t", "o", "k", "i", "period"], ["j", "a", "n", "space", "S", "o", "n",
                                                                          "j", "a", "space"],
                  ["bracketleft", "s", "o", "n", "a", "space", "p", "o", "n", "a", "bracketright", "space"]):
        press(program, "ctrl+BackSpace")
        if typed:
            press(program, *typed)
        poll(lambda: display_text(frame)[0] != "" or not typed, EVENT_TIMEOUT, 0.05)
        text_object = child_by_role(frame, "text").queryText()
        length = text_object.characterCount
        for offset in range(-1, length + 2):
            for boundary in boundaries:
                for query in QUERIES:
                    began = time.monotonic()
                    try:
                        getattr(text_object, query)(offset, boundary)
                    except Exception as error:
                        if time.monotonic() - began >= QUERY_BOUND:
                            raise Failed("%s(%d, %s) after typing %s never answered: %s"
                                         % (query, offset, boundary, " ".join(typed) or "nothing", error))
                    took = time.monotonic() - began
                    check(took < QUERY_BOUND, "%s(%d, %s) on the line %r took %.1f s"
                          % (query, offset, boundary, text_object.getText(0, -1), took))
    check(program.process.poll() is None, "the program ended during the queries")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def case_status(case):
    """The picture key's status line is announced as a notification once it shows; the
    preview is named with the picture's size."""
    events = Events("object:state-changed:showing")
    try:
        program, frame = start(case)
        program.click(TOKI_KEY, PONA_KEY, RENDER_KEY)
        said = events.wait(lambda e: e.get("role") == "notification" and e["detail1"] == 1
                           and e.get("name", "").startswith("Bild gespeichert: "), "announced status line")
        check(said["name"].endswith(PICTURE_NAME), "the status line says %r" % said["name"])
        width, height = png_size(os.path.join(program.directory, PICTURE_NAME))
        want = "Bild der Zeile, %d \u00d7 %d Pixel" % (width, height)
        images = [c.name for c in children(frame) if c.getRoleName() == "image"]
        check(want in images, "the preview is named %s, not %r" % (images, want))
    finally:
        events.close()


def copied_with_ctrl_c(session, program):
    sentinel = "velomarin-e2e-before-ctrl-c-%f" % time.monotonic()
    holder = session.offer_text(sentinel)
    press(program, "ctrl+c")
    result = wait_clipboard_change(session, sentinel.encode(), CLIPBOARD_TIMEOUT)
    session.stop_process(holder)
    check(result is not None, "the clipboard still held another program's text after Ctrl+C")
    return result[1]


def ring_pixels(image):
    """Pixels in the palette's highlight blue that the focus ring is drawn in."""
    return sum(1 for r, g, b in image.getdata() if b > 150 and r < 110 and b - r > 80)


def keep_focused_key(case, program, key, label):
    """The focused key and its neighbours, kept for a person; the key shows its ring."""
    def shot():
        client = program.screenshot_client(case.artefact(label + "-window"))
        return client, program.key_image(client, key)
    found = poll(lambda: (lambda c, k: (c, k) if ring_pixels(k) > 20 * program.scale else None)(*shot()),
                 EVENT_TIMEOUT, 0.1)
    client, image = found or shot()
    x, y, w, h = program.scaled(*key_rect(key))
    m = round(40 * program.scale)
    client.crop((max(0, x - m), max(0, y - m), x + w + m, y + h + m)).save(case.artefact(label))
    check(found is not None, "the focused key shows no ring (see %s)" % case.artefact(label))
    neighbour = program.key_image(client, key + 1)
    check(ring_pixels(neighbour) < 5, "a key without the focus shows a ring too (see %s)" % case.artefact(label))


def case_keys_by_keyboard(case):
    """From the window's activation: F6 gives the focus to the first key, arrows move it
    along rows and columns to "toki", Enter presses it, and Ctrl+C copies its character;
    Escape gives the keys back to typing."""
    events = Events("object:state-changed:focused")
    try:
        program, _ = start(case)
        activate(program)
        press(program, "F6")
        events.wait(focused("a, Glyphe"), "focus on the first key after F6")
        # Right along the top row into the second block, then down its fourth column.
        press(program, *(["Right"] * 8 + ["Down"] * 9))
        events.wait(focused("toki, Glyphe"), "focus on 'toki' after the arrows")
        keep_focused_key(case, program, TOKI_KEY, "focused-100")
        press(program, "Return")
        got = copied_with_ctrl_c(case.session, program)
        check(got == TOKI.encode(), "Enter on 'toki' and Ctrl+C copied %s" % describe_text(got))
        press(program, "Escape")
        program.session.run(["xdotool", "type", "--delay", "20", "pona "])
        got = copied_with_ctrl_c(case.session, program)
        check(got == (TOKI + PONA).encode(), "after Escape, 'pona ' typed gave %s" % describe_text(got))
    finally:
        events.close()


def case_every_key(case):
    """Every key and command takes the focus by the arrows alone: a walk along each row
    and back along the next one, from the first glyph key to the last command."""
    events = Events("object:state-changed:focused")
    everything = set()  # known once the program is up: a failure before that names none
    try:
        program, frame = start(case)
        everything = {c.name for c in keys_of(frame)}
        activate(program)
        press(program, "F6")
        # 12 block rows and 3 lower rows of 20 keys, then the two rows of commands.
        walk = []
        for row in range(17):
            walk += ["Right" if row % 2 == 0 else "Left"] * 20 + ["Down"]
        press(program, *walk, delay=5)
        last = events.wait(lambda e: focused_in(e) and not (everything - names_focused(events)),
                           "focus on every key", timeout=60.0)
        check(last, "not every key took the focus")
    except Failed:
        missing = everything - names_focused(events)
        raise Failed("%d keys never took the focus: %s" % (len(missing), sorted(missing)[:10]))
    finally:
        events.close()


def focused_in(event):
    return event["type"].startswith("object:state-changed:focused") and event["detail1"] == 1


def names_focused(events):
    return {e.get("name") for e in events.seen if focused_in(e)}


def case_ring_at_200(case):
    """At 200 % the focused key's ring and glyph, kept for a person to look at."""
    events = Events("object:state-changed:focused")
    try:
        program, _ = start(case, env={"QT_SCALE_FACTOR": "2"}, scale=2)
        activate(program)
        press(program, "F6", "Right")
        events.wait(focused("akesi, Glyphe"), "focus on 'akesi' after F6 and Right")
        keep_focused_key(case, program, 1, "focused-200")
    finally:
        events.close()


def luminance(pixel):
    r, g, b = pixel
    return (299 * r + 587 * g + 114 * b) // 1000


def case_dark_theme(case):
    """Under a dark desktop theme (GTK's, through Qt's GTK platform theme) the keys take
    its palette: dark keys with light glyphs and words, the focus ring still shown."""
    if not os.path.exists("/usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqgtk3.so"):
        raise steps.Skipped("Qt's GTK platform theme (qt6-gtk-platformtheme) is not installed")
    events = Events("object:state-changed:focused")
    try:
        program, _ = start(case, env={"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"})
        activate(program)
        press(program, "F6")
        events.wait(focused("a, Glyphe"), "focus on the first key after F6")
        client = program.screenshot_client(case.artefact("window"))
        for key in (TOKI_KEY, 190 + TOKI_KEY):
            image = program.key_image(client, key)
            x, y, w, h = key_rect(key)
            inner = image.crop((4, 4, w - 4, h - 4))
            levels = sorted(luminance(p) for p in inner.getdata())
            background, ink = levels[len(levels) // 2], levels[-3]
            check(background < 100 and ink - background > 100,
                  "key %d under a dark theme: background %d, brightest ink %d (see %s)"
                  % (key, background, ink, case.artefact("window")))
        keep_focused_key(case, program, 0, "focused")
    finally:
        events.close()


def case_line_field(case):
    """The line is a text field from the start: named by its label, never its content,
    editable, focused while one types (and again after the keys' focus); each glyph one
    character read as its word; the selection exposed; each character's extents where
    its glyph is drawn, left to right inside the line."""
    program, frame = start(case)
    activate(program)
    line = child_by_role(frame, "text")
    states = line.getState()
    check(line.name == "Zeile", "the line is named %r" % line.name)
    for state in ("FOCUSABLE", "FOCUSED", "EDITABLE"):
        check(states.contains(getattr(pyatspi, "STATE_" + state)), "the empty line is not %s" % state.lower())
    check(not states.contains(pyatspi.STATE_READ_ONLY), "the line is read-only")
    check(line.queryText().characterCount == 0, "the empty line's text has %d characters"
          % line.queryText().characterCount)
    program.click(TOKI_KEY, PONA_KEY)
    activate(program)
    press(program, "F6", "Escape")
    check(poll(lambda: line.getState().contains(pyatspi.STATE_FOCUSED), EVENT_TIMEOUT, 0.05),
          "after F6 and Escape the focus is not on the line")
    press(program, "shift+Left")
    text = line.queryText()
    check(poll(lambda: text.getNSelections() == 1, EVENT_TIMEOUT, 0.05), "Shift+Left exposes no selection")
    start_, end = text.getSelection(0)
    check(text.getText(start_, end).strip() == "pona", "the selection reads %r" % text.getText(start_, end))
    check(line.name == "Zeile", "with words in it the line is named %r" % line.name)
    for offset, word in ((0, "toki"), (2, "toki"), (5, "pona"), (9, "pona")):
        got = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_CHAR)
        check(got[0] == word, "the character at %d reads %r, not %r" % (offset, got[0], word))
    box = line.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    first = text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
    second = text.getCharacterExtents(5, pyatspi.DESKTOP_COORDS)
    for name, (x, y, w, h) in (("toki", first), ("pona", second)):
        check(w > 0 and h > 0 and box.x <= x and x + w <= box.x + box.width and box.y <= y
              and y + h <= box.y + box.height, "%s's extents %r lie outside the line's %r"
              % (name, (x, y, w, h), (box.x, box.y, box.width, box.height)))
    check(first[0] + first[2] <= second[0], "pona's extents %r do not follow toki's %r" % (second, first))
    # A second row: its character stands under the first row's, inside the grown line, and
    # the reader's line is the row.
    press(program, "End", "shift+Return", "t", "o", "k", "i", "space")
    check(poll(lambda: "toki" in text.getText(10, -1), EVENT_TIMEOUT, 0.05),
          "the second row's toki is not in the text %r" % text.getText(0, -1))
    row = text.getText(0, -1).index("toki", 10)
    box = line.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    first = text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
    below = text.getCharacterExtents(row, pyatspi.DESKTOP_COORDS)
    x, y, w, h = below
    check(w > 0 and h > 0 and box.x <= x and x + w <= box.x + box.width and box.y <= y
          and y + h <= box.y + box.height, "the second row's extents %r lie outside the line's %r"
          % (below, (box.x, box.y, box.width, box.height)))
    check(y >= first[1] + first[3] and x == first[0], "the second row's toki %r is not under the first's %r"
          % (below, first))
    for offset, expected in ((0, text.getText(0, row)), (row, text.getText(row, -1))):
        got = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        check(got[0] == expected, "the line at %d reads %r, not the row %r" % (offset, got[0], expected))


CASES = [
    ("text-queries", case_text_queries),
    ("tree", case_tree),
    ("candidates", case_candidates),
    ("display", case_display),
    ("line-field", case_line_field),
    ("status", case_status),
    ("keys-by-keyboard", case_keys_by_keyboard),
    ("every-key", case_every_key),
    ("ring-at-200", case_ring_at_200),
    ("dark-theme", case_dark_theme),
]


if __name__ == "__main__":
    sys.exit(steps.main(sys.argv, CASES, "access.py", prepare=start_buses, tools=("dbus-daemon",), screen=SCREEN))
