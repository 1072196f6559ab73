"""End-to-end tests of typing: the real program in its own X server, written to with the
physical keyboard (xdotool type and key) and with paste, read back through the clipboard
as another program reads it.

    python3 tests/e2e/typing.py PATH/TO/velomarin ARTEFACT_DIR

Screenshots stay in ARTEFACT_DIR for a person to look at: the marked keys while a word
is pending, the notice after a paste."""

import functools
import os
import signal
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import steps  # noqa: E402
from program import (COPY_KEY, DISPLAY_RECT, FIRST_WORD_KEY, STATUS_LINE_RECT, key_character,  # noqa: E402
                     key_rect)
from steps import (CLIPBOARD_TIMEOUT, SCREEN_TIMEOUT, Failed, check, check_picture_pixels,  # noqa: E402
                   clipboard_pictures, describe_text, wait_clipboard_change)
from pictures import dark_pixels  # noqa: E402
from xsession import poll  # noqa: E402

# The characters of the words typed here, written out on their own.
A, TOKI, PONA, MI, MOKU = "\U000F1900", "\U000F196C", "\U000F1954", "\U000F1934", "\U000F1936"
KILI = "\U000F191A"
SINA, LAPE, ONA, E = "\U000F195E", "\U000F1922", "\U000F1946", "\U000F1909"
LONG_WORDS = ("toki", "pona", "mi", "moku", "sina", "li", "e", "ona")
# Glyph keys of the words that "ko" can still become: ko, kon, kokosila; and two it can't.
KO_KEYS, OTHER_KEYS = (28, 29, 132), (30, 27)


def activate(program):
    program.session.run(["xdotool", "windowactivate", "--sync", program.window])


def type_keys(program, text=None, keys=()):
    if text:
        program.session.run(["xdotool", "type", "--delay", "20", text], timeout=30.0)
    if keys:
        program.session.run(["xdotool", "key", "--delay", "20"] + list(keys))


def copied_with_ctrl_c(session, program):
    """Presses Ctrl+C and returns what another program then reads from the clipboard; a
    text put there beforehand shows when the copy has happened."""
    sentinel = "velomarin-e2e-before-ctrl-c-%f" % time.monotonic()
    holder = session.offer_text(sentinel)
    type_keys(program, keys=["ctrl+c"])
    result = wait_clipboard_change(session, sentinel.encode(), CLIPBOARD_TIMEOUT)
    session.stop_process(holder)
    check(result is not None, "the clipboard still held another program's text %.0f s after Ctrl+C"
          % CLIPBOARD_TIMEOUT)
    return result[1]


def check_copied(session, program, expected, what):
    got = copied_with_ctrl_c(session, program)
    check(got == expected.encode("utf-8"), "after %s the clipboard text is %s; expected %s"
          % (what, describe_text(got), describe_text(expected.encode("utf-8"))))


def amber_pixels(client, key):
    """The pixels of a key in the colour of a marked key."""
    x, y, w, h = key_rect(key)
    crop = client.crop((x + 3, y + 3, x + w - 3, y + h - 3))
    return sum(1 for r, g, b in crop.getdata() if r > 200 and 150 < g < 230 and b < 140)


def case_typed_sentence(case):
    """A click, then a sentence typed and Return: Ctrl+C gives its characters, and Space
    after the click pressed no button. Ctrl+Return and Ctrl+Shift+C put the picture on
    the clipboard, Ctrl+Backspace clears the line."""
    session = case.session
    program = case.start()
    activate(program)
    program.click(0)
    type_keys(program, "toki pona. mi moku", ["Return"])
    program.screenshot_client(case.artefact("typed"))
    check_copied(session, program, A + TOKI + PONA + "  " + MI + MOKU, "a click on 'a' and 'toki pona. mi moku'")

    # The picture and the clear key by their shortcuts, as X delivers them.
    for shortcut in ("ctrl+Return", "ctrl+shift+c"):
        holder = session.offer_text("velomarin-e2e-before-%s" % shortcut)
        type_keys(program, keys=[shortcut])
        png, bmp = clipboard_pictures(session)
        session.stop_process(holder)
        check_picture_pixels(png, bmp)
    type_keys(program, "mi", ["shift+space", "ctrl+BackSpace"])
    check_copied(session, program, "", "Ctrl+Backspace")


def case_two_rows(case):
    """Shift+Return starts a second row: the display grows and shows both lines one under
    the other (the screenshot kept), Up goes back to the first, and Ctrl+C gives the lines
    with a newline between."""
    session = case.session
    program = case.start()
    activate(program)
    type_keys(program, "mi moku", ["shift+Return"])
    type_keys(program, "sina lape", ["Return"])
    check_copied(session, program, MI + MOKU + "\n" + SINA + LAPE, "two lines typed")
    x, y, w, h = DISPLAY_RECT

    def bands():
        # The grown display reaches below its place, over the top of the preview.
        dark = dark_pixels(program.screenshot_client(case.artefact("two-rows")).crop(
            (x + 3, y + 3, x + w - 3, y + 2 * h)))
        rows = sorted({py for _, py in dark})
        return [r for i, r in enumerate(rows) if i == 0 or rows[i - 1] + 1 < r]

    starts = []
    check(poll(lambda: len(starts.__setitem__(slice(None), bands()) or starts) == 2, SCREEN_TIMEOUT, 0.1),
          "the display shows %d bands of ink, not two rows (starting at %r)" % (len(starts), starts))
    type_keys(program, "ona", ["Up"])
    type_keys(program, "e", ["Return"])
    check_copied(session, program, MI + MOKU + E + "\n" + SINA + LAPE + ONA, "Up and a word typed on the first row")


def case_marked_keys(case):
    """While "ko" is pending the keys it can still become are marked, and the word shows
    at the end of the display; Escape drops it and the marks go; "kox", no word, goes
    in as its letters, in red."""
    program = case.start()
    activate(program)
    type_keys(program, "ko")
    words = [FIRST_WORD_KEY + k for k in KO_KEYS]

    others = OTHER_KEYS + tuple(FIRST_WORD_KEY + k for k in OTHER_KEYS)
    shown = [None]

    def marked_as_expected():
        # After "k" alone every k-word is marked: wait for the marks of "ko".
        shown[0] = program.screenshot_client(case.artefact("marked"))
        return (all(amber_pixels(shown[0], k) > 200 for k in KO_KEYS + tuple(words))
                and not any(amber_pixels(shown[0], k) for k in others))

    if not poll(marked_as_expected, SCREEN_TIMEOUT, 0.1):
        unmarked = [k for k in KO_KEYS + tuple(words) if amber_pixels(shown[0], k) <= 200]
        marked = [k for k in others if amber_pixels(shown[0], k)]
        raise Failed("while 'ko' is pending, keys %s are not marked and keys %s are (see %s)"
                     % (unmarked, marked, case.artefact("marked")))
    client = shown[0]
    x, y, w, h = DISPLAY_RECT
    grey = [p for p in client.crop((x + 2, y + 2, x + w - 2, y + h - 2)).getdata() if max(p) < 200]
    check(len(grey) > 20, "the display does not show the pending word (see %s)" % case.artefact("marked"))

    type_keys(program, keys=["Escape"])
    cleared = poll(lambda: not any(amber_pixels(program.screenshot_client(), k) for k in KO_KEYS + tuple(words)),
                   SCREEN_TIMEOUT, 0.1)
    program.screenshot_client(case.artefact("escaped"))
    check(cleared, "the marks stay after Escape (see %s)" % case.artefact("escaped"))

    # Committed, "kox" is no word: its letters go in, in red.
    type_keys(program, "kox ")
    red = poll(lambda: len([p for p in program.screenshot_client(case.artefact("unknown"))
                            .crop((x, y, x + w, y + h)).getdata() if p[0] > 150 and p[1] < 90 and p[2] < 90]) > 20,
               SCREEN_TIMEOUT, 0.1)
    check(red, "an unknown word is not shown in red (see %s)" % case.artefact("unknown"))


def case_paste(case):
    """Ctrl+V of a sentence with a character that is neither a word nor a key's: the rest
    goes in after what was there, and the window names what was left out."""
    session = case.session
    program = case.start()
    activate(program)
    type_keys(program, "a ")
    holder = session.offer_text("mi moku \u263a toki")
    type_keys(program, keys=["ctrl+v"])
    x, y, w, h = STATUS_LINE_RECT
    noticed = poll(lambda: len([p for p in program.screenshot_client(case.artefact("pasted"))
                                .crop((x, y, x + w, y + h)).getdata() if max(p) < 110]) > 20,
                   SCREEN_TIMEOUT, 0.1)
    session.stop_process(holder)
    check(noticed, "no notice of what was left out (see %s)" % case.artefact("pasted"))
    check_copied(session, program, A + MI + MOKU + TOKI, "'a' typed and 'mi moku \u263a toki' pasted")


def pending_columns(client):
    """The display's columns (client x) that show the pending word and nothing else: some
    of its grey, and nothing as dark as a glyph's ink (its edges are grey too)."""
    x, y, w, h = DISPLAY_RECT
    crop = client.crop((x + 3, y + 3, x + w - 3, y + h - 3)).convert("L")
    data = crop.load()
    columns = []
    for i in range(crop.width):
        values = [data[i, j] for j in range(crop.height)]
        if min(values) > 90 and sum(1 for v in values if v < 170) >= 2:
            columns.append(x + 3 + i)
    return columns


def case_long_line(case):
    """80 words typed: the line scrolls, and the last glyph and the word still pending stay
    in sight. A click in the middle of the line puts the next word there; Ctrl+Backspace
    then Ctrl+Z brings the line back. F1 shows the rules, Escape closes them."""
    session = case.session
    program = case.start()
    activate(program)
    words = [LONG_WORDS[i % len(LONG_WORDS)] for i in range(80)]
    type_keys(program, " ".join(words))
    x, y, w, h = DISPLAY_RECT
    shown = [None]

    def pending_in_sight():
        shown[0] = program.screenshot_client(case.artefact("long-line"))
        columns = pending_columns(shown[0])
        return len(columns) > 10 and columns[-1] > x + w * 3 / 4

    check(poll(pending_in_sight, SCREEN_TIMEOUT, 0.1),
          "the word being typed is not in sight at the end of a long line (see %s)" % case.artefact("long-line"))
    # The pending word's first column: the start of the last run of its columns.
    columns = pending_columns(shown[0])
    first = len(columns) - 1
    while first > 0 and columns[first - 1] >= columns[first] - 6:
        first -= 1
    crop = shown[0].crop((max(x + 2, columns[first] - 60), y + 2, columns[first], y + h - 2)).convert("L")
    check(min(crop.getdata()) < 80, "no glyph just before the pending word (see %s)" % case.artefact("long-line"))

    line = copied_with_ctrl_c(session, program).decode("utf-8")
    check(len(line) == 80, "80 words typed gave %d characters" % len(line))
    program.session.run(["xdotool", "mousemove", "--window", program.window,
                         str(program.scaled(x + w // 2)[0]), str(program.scaled(y + h // 2)[0]), "click", "1"])
    type_keys(program, "kili ")
    edited = copied_with_ctrl_c(session, program).decode("utf-8")
    at = edited.find(KILI)
    check(0 < at < len(edited) - 1 and edited[:at] + edited[at + 1:] == line,
          "the word typed after a click in the middle went to %d of %d characters" % (at, len(edited)))
    type_keys(program, keys=["ctrl+BackSpace"])
    check_copied(session, program, "", "Ctrl+Backspace")
    type_keys(program, keys=["ctrl+z"])
    check_copied(session, program, edited, "Ctrl+Z after Ctrl+Backspace")

    # Its picture, wider than the window, in a preview that scrolls: ink up to the
    # window's right edge, the scroll bar under it (kept for a person to look at).
    type_keys(program, keys=["ctrl+Return"])

    def preview_reaches_the_edge():
        client = program.screenshot_client(case.artefact("long-preview"))
        crop = client.crop(tuple(program.scaled(1250, 652, 1345, 716))).convert("L")
        return min(crop.getdata()) < 80

    check(poll(preview_reaches_the_edge, SCREEN_TIMEOUT, 0.1),
          "the long picture's preview does not reach the window's edge (see %s)" % case.artefact("long-preview"))

    # F1: the rules over the keys (the last word key, below their text, is hidden),
    # until Escape.
    covered = FIRST_WORD_KEY + 149
    type_keys(program, keys=["F1"])
    check(poll(lambda: not program.has_ink(program.screenshot_client(case.artefact("help")), covered),
               SCREEN_TIMEOUT, 0.1), "F1 did not show the help over the keys (see %s)" % case.artefact("help"))
    type_keys(program, keys=["Escape"])
    check(poll(lambda: program.has_ink(program.screenshot_client(), covered), SCREEN_TIMEOUT, 0.1),
          "Escape did not close the help")


# --- paste from an owner that is slow, silent or gives up halfway -----------------------

CLICK_ANSWERED_WITHIN = 0.2  # seconds: the window handles a click that soon, also during a paste
PASTE_PATIENCE = 5.0         # seconds the window waits for the clipboard's owner to say something


def case_paste_from(mode, arguments, ending, case):
    """Ctrl+V while the clipboard's owner answers late, never, or starts an incremental
    transfer and abandons it: the window handles a click on the copy key at once (the
    owner sees the clipboard taken from it); a late text goes in, a silent owner is
    given up with a note, and SIGTERM ends the window in the middle of a paste."""
    session = case.session
    program = case.start()
    activate(program)
    type_keys(program, "a ")
    log = "clipboard-owner-%s.log" % mode
    owner = session.spawn([os.path.join(os.path.dirname(case.executable), "tests", "clipboard-owner"), mode]
                          + arguments, log_name=log)
    check(poll(lambda: "owner" in session.log(log), SCREEN_TIMEOUT, 0.05), "the test's owner never took the clipboard")
    type_keys(program, keys=["ctrl+v"])
    program.click(4)  # while the paste is under way
    program.click(COPY_KEY)
    check(poll(lambda: "lost" in session.log(log), CLICK_ANSWERED_WITHIN, 0.005),
          "during the paste the window did not handle a click on the copy key within %.1f s"
          % CLICK_ANSWERED_WITHIN)
    if ending == "sigterm":
        program.process.send_signal(signal.SIGTERM)
        code = program.wait_exit(steps.EXIT_TIMEOUT)
        check(code == 0, "SIGTERM during a paste ended the window with %s" % code)
    elif mode == "late":
        expected = (A + key_character(4) + PONA).encode()
        check(poll(lambda: copy_text(session, program) == expected, SCREEN_TIMEOUT, 0.2),
              "the late owner's text never went in after 'a' and the click")
    else:
        # The copy's note first, then, in its place, the note that the paste was given up.
        x, y, w, h = STATUS_LINE_RECT
        status = lambda artefact=None: program.screenshot_client(artefact).crop((x, y, x + w, y + h))
        copied = poll(lambda: len([p for p in status().getdata() if max(p) < 110]) > 20 and status(), SCREEN_TIMEOUT,
                      0.1)
        check(copied, "the copy key's click left no note on the status line")
        noticed = poll(lambda: status(case.artefact("given-up")).tobytes() != copied.tobytes(),
                       PASTE_PATIENCE + SCREEN_TIMEOUT, 0.2)
        check(noticed, "no note that the paste was given up (see %s)" % case.artefact("given-up"))
        check(copy_text(session, program) == (A + key_character(4)).encode(), "the given-up paste left the line changed")
    if ending != "sigterm":
        check(program.process.poll() is None, "the window ended after the paste: %s" % program.output()[-1500:])
    session.stop_process(owner)


def copy_text(session, program):
    """The line as Ctrl+C copies it; None while the copy has not happened."""
    sentinel = "velomarin-e2e-before-ctrl-c-%f" % time.monotonic()
    holder = session.offer_text(sentinel)
    type_keys(program, keys=["ctrl+c"])
    result = wait_clipboard_change(session, sentinel.encode(), CLIPBOARD_TIMEOUT)
    session.stop_process(holder)
    return result[1] if result else None


CASES = [
    ("long-line", case_long_line),
    ("typed-sentence", case_typed_sentence),
    ("two-rows", case_two_rows),
    ("marked-keys", case_marked_keys),
    ("paste", case_paste),
    ("paste-late-owner", functools.partial(case_paste_from, "late", ["2000", "pona"], "text")),
    ("paste-silent-owner", functools.partial(case_paste_from, "silent", [], "note")),
    ("paste-abandoned-transfer", functools.partial(case_paste_from, "abandon", [], "note")),
    ("paste-silent-owner-sigterm", functools.partial(case_paste_from, "silent", [], "sigterm")),
]


if __name__ == "__main__":
    sys.exit(steps.main(sys.argv, CASES, "typing.py"))
