"""End-to-end tests with the screen reader Orca itself: the real program and a real Orca in
their own X server, session bus and accessibility bus, driven with the keyboard alone;
what Orca would say is read from the `SPEECH OUTPUT` lines of its debug log, so no speech
server and no sound are needed.

    python3 tests/e2e/orca.py PATH/TO/velomarin ARTEFACT_DIR

Orca's log of each case stays in ARTEFACT_DIR for a person to read."""

import os
import re
import shutil
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
_here = os.path.dirname(os.path.abspath(__file__))
# This folder has a typing.py of its own: the standard one must be loaded first, for gi.
sys.path = [p for p in sys.path if os.path.abspath(p or ".") != _here]
import typing  # noqa: E402,F401
sys.path.insert(0, _here)

import access  # noqa: E402
import steps  # noqa: E402
from steps import Failed, Skipped, check  # noqa: E402
from xsession import poll  # noqa: E402

SPEECH_TIMEOUT = 30.0
# A line of the log: SPEECH OUTPUT: 'what was said' {'established': False}, the braces
# in brackets for some.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'\s*\[?\{'established'")
# The glyph font's characters, and every other private-use one: no voice can say them.
PRIVATE_USE = re.compile("[\ue000-\uf8ff\U000f0000-\U000ffffd\U00100000-\U0010fffd]")


ORCA = "/usr/bin/orca"
# Orca itself, its debug log written a line at a time: Orca opens it with a buffer of its
# own, which would hold back what it said until it ends, and a test waits for each thing
# said as it comes.
LINE_BUFFERED_ORCA = """
import builtins, runpy, sys
log = next(a.split("=", 1)[1] for a in sys.argv if a.startswith("--debug-file="))
opened = builtins.open
def open_line_buffered(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        return opened(file, mode, 1, **kwargs)
    return opened(file, mode, *args, **kwargs)
builtins.open = open_line_buffered
sys.argv = sys.argv[1:]
runpy.run_path(sys.argv[0], run_name="__main__")
"""


class Orca:
    """One Orca for one case, with preferences of its own and its debug log in the case's
    folder. It speaks into that log alone: SPEECHD_CMD names no speech server to start, and
    a PATH whose pgrep finds nothing lets it start beside any other Orca on the machine
    (without --replace, which would end every Orca of the same user)."""

    def __init__(self, case):
        self.case = case
        self.log_path = os.path.join(case.directory, "orca-debug.log")
        bin_dir = os.path.join(case.directory, "orca-bin")
        os.mkdir(bin_dir)
        with open(os.path.join(bin_dir, "pgrep"), "w") as pgrep:
            pgrep.write("#!/bin/sh\nexit 1\n")
        os.chmod(os.path.join(bin_dir, "pgrep"), 0o755)
        env = dict(case.session.env, SPEECHD_CMD="/bin/false", PATH=bin_dir + ":" + case.session.env["PATH"],
                   HOME=case.directory, XDG_CONFIG_HOME=os.path.join(case.directory, "config"),
                   XDG_DATA_HOME=os.path.join(case.directory, "data"))
        self.process = case.session.spawn(["/usr/bin/python3", "-c", LINE_BUFFERED_ORCA, ORCA,
                                           "--debug-file=" + self.log_path,
                                           "-u", os.path.join(case.directory, "orca-prefs")],
                                          env=env, log_name="orca-%s.log" % case.name)
        case.cleanups.append(self.stop)
        self.wait_spoken(lambda s: s.startswith("Screen reader on"), "Orca's greeting")

    def spoken(self):
        """What Orca has said so far, a line for each utterance."""
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                return [m.group(1) for m in SPEECH.finditer(log.read())]
        except OSError:
            return []

    def wait_spoken(self, predicate, what, since=0, timeout=SPEECH_TIMEOUT):
        """The first utterance from number `since` on for which predicate holds."""
        def found():
            if self.process.poll() is not None:
                raise Failed("Orca ended with %d; its output: %s"
                             % (self.process.returncode, self.case.session.log("orca-%s.log" % self.case.name)[-1500:]))
            return next((s for s in self.spoken()[since:] if predicate(s)), None)
        said = poll(found, timeout, 0.05)
        if said is None:
            raise Failed("Orca never said %s; it said: %r" % (what, self.spoken()[since:][-15:]))
        return said

    def stop(self):
        self.case.session.stop_process(self.process)
        if os.path.exists(self.log_path):
            shutil.copy(self.log_path, self.case.artefact("orca", ".log"))


def start(case):
    """Orca, then the program, whose window Orca announces when it is active."""
    if not os.path.exists(ORCA):
        raise Skipped("Orca (package orca) is not installed")
    orca = Orca(case)
    program, _ = access.start(case)
    access.activate(program)
    orca.wait_spoken(lambda s: s.startswith("Velomarin frame"), "the window's name")
    return orca, program


def check_nothing_unspeakable(orca):
    unspeakable = [s for s in orca.spoken() if PRIVATE_USE.search(s)]
    check(not unspeakable, "Orca was given private-use characters to say: %r" % unspeakable)


def case_status_spoken_once(case):
    """A copy's status line is spoken once, as a notification, in the window's words."""
    orca, program = start(case)
    program.session.run(["xdotool", "type", "--delay", "30", "toki pona "])
    before = len(orca.spoken())
    access.press(program, "ctrl+c")
    orca.wait_spoken(lambda s: "Text kopiert: 2 Zeichen" in s, "the copy's status line", since=before)
    # Something said after it shows that Orca has said all it would of the copy.
    access.press(program, "F6")
    orca.wait_spoken(lambda s: s.startswith("a, Glyphe"), "the first key after F6", since=before)
    told = [s for s in orca.spoken()[before:] if "Text kopiert" in s]
    check(len(told) == 1, "the status line was spoken %d times: %r" % (len(told), told))
    check_nothing_unspeakable(orca)


def case_keys_spoken_as_words(case):
    """With the keys' focus, each key is spoken by its word and kind, never as its glyph."""
    orca, program = start(case)
    access.press(program, "F6")
    orca.wait_spoken(lambda s: s.startswith("a, Glyphe"), "the first key after F6")
    before = len(orca.spoken())
    access.press(program, "Right")
    orca.wait_spoken(lambda s: s.startswith("akesi, Glyphe"), "the second key", since=before)
    check_nothing_unspeakable(orca)


def case_key_grid(case):
    """A key is spoken as its word and kind once, inside the panel it stands in; the
    count of the keys a typed word can still become is spoken; scanning (F7) says the
    row it highlights as its words, then the key, and the switch (Enter) picks."""
    orca, program = start(case)
    access.press(program, "F6")
    orca.wait_spoken(lambda s: s.startswith("a, Glyphe"), "the first key after F6")
    spoken = orca.spoken()
    at = next(i for i, s in enumerate(spoken) if s.startswith("a, Glyphe"))
    # Its description after it: the code point alone, not the word again.
    check(spoken[at].startswith("a, Glyphe push button.") and spoken[at + 1].startswith("U+F1900."),
          "the first key was said as %r" % spoken[at:at + 3])
    check(spoken[at - 1].startswith("Glyphen panel"), "the glyph keys' panel was not named first: %r" % spoken[at - 1])
    access.press(program, "Escape")
    before = len(orca.spoken())
    program.session.run(["xdotool", "type", "--delay", "30", "ko"])
    orca.wait_spoken(lambda s: "3 passende Tasten" in s, "how many keys 'ko' fits", since=before)
    access.press(program, "BackSpace", "BackSpace")
    before = len(orca.spoken())
    access.press(program, "F7")
    orca.wait_spoken(lambda s: "Reihe 1: a, akesi, ala" in s, "the first row scanned", since=before)
    before = len(orca.spoken())
    access.press(program, "Return")
    orca.wait_spoken(lambda s: ", Glyphe" in s, "the key scanning highlights", since=before)
    access.press(program, "Escape")
    check_nothing_unspeakable(orca)


def case_writing(case):
    """A short writing task with the keyboard alone: the line has the focus, named by its
    label; each word going in (typed and ended with Space, completed with Tab, a key by F6
    and Enter, a paste) and out (Backspace, Delete) is spoken as its word; a step by a
    glyph speaks its word, Shift says "selected"; the line reads back as words; the
    picture's and the copy's status are spoken once each; nothing unspeakable is said."""
    orca, program = start(case)
    orca.wait_spoken(lambda s: s.startswith("Zeile text"), "the line, focused at start")

    def said_after(keys, predicate, what, typed=None):
        before = len(orca.spoken())
        if typed:
            program.session.run(["xdotool", "type", "--delay", "40", typed])
        else:
            access.press(program, *keys, delay=40)
        return orca.wait_spoken(lambda s: predicate(s.strip()), what, since=before)

    said_after(None, lambda s: s.endswith("toki."), "'toki' after Space", typed="toki ")
    # The letters echoed before Tab: else the program may take Tab in the same burst.
    said_after(None, lambda s: s == "n", "the last letter typed", typed="pon")
    said_after(["Tab"], lambda s: s.startswith("pona"), "'pona' completed by Tab")
    said_after(["space"], lambda s: s.endswith("pona."), "'pona' ended by Space")
    said_after(["F6"], lambda s: s.startswith("a, Glyphe"), "the first key after F6")
    said_after(["Return"], lambda s: s.endswith(" a."), "the key 'a' pressed with Enter")
    said_after(["Escape"], lambda s: s.startswith("Zeile text"), "the line, focused again")
    said_after(["BackSpace"], lambda s: s == "a", "'a' taken out by Backspace")
    said_after(["Left"], lambda s: s == "pona", "'pona' at the caret after Left")
    said_after(["shift+Left"], lambda s: s == "selected", "'selected' after Shift+Left")
    said_after(["End"], lambda s: s == "pona", "the last word after End")
    # Orca's key to read the current line (desktop layout, keypad 8).
    said_after(["KP_Up"], lambda s: s == "toki pona", "the line read back as words")

    said_after(["ctrl+Return"], lambda s: "Bild gespeichert" in s, "the picture's status")
    before = len(orca.spoken())
    said_after(["ctrl+c"], lambda s: "Text kopiert: 2 Zeichen" in s, "the copy's status")
    said_after(["ctrl+v"], lambda s: s.endswith("toki pona."), "the pasted words")
    said_after(["Home", "Delete"], lambda s: s.endswith("toki."), "'toki' taken out by Delete")
    said_after(["KP_Up"], lambda s: s == "pona toki pona", "the line read back after the edits")
    for status in ("Bild gespeichert", "Text kopiert"):
        told = [s for s in orca.spoken() if status in s]
        check(len(told) == 1, "%r was spoken %d times: %r" % (status, len(told), told))
    check(not any("(lateinisch)" in s or "getippt" in s for s in orca.spoken()[before:]),
          "a word after the copy was not put in as a glyph: %r" % orca.spoken()[before:])
    check_nothing_unspeakable(orca)


CASES = [
    ("writing", case_writing),
    ("status-spoken-once", case_status_spoken_once),
    ("keys-spoken-as-words", case_keys_spoken_as_words),
    ("key-grid", case_key_grid),
]

if __name__ == "__main__":
    sys.exit(steps.main(sys.argv, CASES, "orca.py", prepare=access.start_buses, tools=("dbus-daemon",),
                        screen=access.SCREEN))
