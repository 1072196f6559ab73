"""The steps both end-to-end runners share: the case's own room, the clipboard, picture
and preview checks, and the loop that runs a list of cases in one X session."""

import os
import re
import shutil
import signal
import subprocess
import sys
import time
import traceback

import pictures
from program import CLIENT_SIZE, COPY_KEY, PREVIEW_AT, Program
from xsession import Session, ToolError, poll

# Bounds on waits for events, set for a machine that CI keeps busy with other tests:
# a wait ends as soon as its event comes, so a generous bound costs nothing when all is well.
CLIPBOARD_TIMEOUT = 30.0
FILE_TIMEOUT = 30.0
SCREEN_TIMEOUT = 30.0
EXIT_TIMEOUT = 30.0


class Failed(Exception):
    pass


class Skipped(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failed(message)


def describe_text(data):
    text = data.decode("utf-8", "replace")
    return "%d bytes: %s" % (len(data), " ".join("U+%04X" % ord(c) for c in text) or "(none)")


class Case:
    """What one case has to itself: a scratch directory, its runs of the program, and
    what must be undone after them."""

    def __init__(self, session, executable, artefacts, name):
        self.session = session
        self.executable = executable
        self.artefacts = artefacts
        self.name = name
        self.directory = os.path.join(session.root, name)
        os.mkdir(self.directory)
        self.programs = []
        self.cleanups = []

    def program(self, subdirectory="bin", cache=None, kind=Program, **kwargs):
        program = kind(self.session, self.executable, os.path.join(self.directory, subdirectory), cache, **kwargs)
        self.programs.append(program)
        return program

    def start(self, **kwargs):
        return self.program(**kwargs).start()

    def artefact(self, label, suffix=".png"):
        return os.path.join(self.artefacts, "%s-%s%s" % (self.name, label, suffix))

    def finish(self):
        for program in self.programs:
            program.stop()
        for cleanup in reversed(self.cleanups):
            cleanup()


# --- steps shared by the cases ------------------------------------------------------

def copy_line(session, program, timeout=CLIPBOARD_TIMEOUT, text_expected=False):
    """Clicks "Text kopieren als Zeichencode" and returns what another program then reads
    from the clipboard. A text put there beforehand shows when the copy has happened.
    With text_expected, an empty clipboard does not count as the copy: clicks still
    queued before the copy key may empty it first (the delete key does)."""
    sentinel = "velomarin-e2e-before-copy-%f" % time.monotonic()
    # A delete the program still has to handle empties the clipboard, and may take it
    # from the text before it was seen there: it is offered again then.
    deadline = time.monotonic() + timeout
    while True:
        try:
            holder = session.offer_text(sentinel)
            break
        except ToolError:
            if time.monotonic() > deadline:
                raise
    program.click(COPY_KEY)
    result = wait_clipboard_change(session, sentinel.encode(), timeout, text_expected)
    if result is None and text_expected:
        result = session.clipboard()  # what is there after all: the caller says what is wrong
    session.stop_process(holder)
    check(result is not None, "the clipboard still held the text of another program %.0f s after the copy key"
          % timeout)
    return result[1]


def wait_clipboard_change(session, old, timeout=CLIPBOARD_TIMEOUT, text_expected=False):
    """Polls until the clipboard no longer gives the text `old` (and, with text_expected,
    gives some text); returns (ok, bytes) as read then, or None when it did not."""
    def changed():
        now = session.clipboard()
        if now == (True, old) or (text_expected and not (now[0] and now[1])):
            return None
        return now
    return poll(changed, timeout)


def clipboard_pictures(session):
    """Waits for image/png and image/bmp on the clipboard and reads both."""
    offered = poll(lambda: {"image/png", "image/bmp"} <= set(session.clipboard_targets()), CLIPBOARD_TIMEOUT, 0.1)
    check(offered, "the clipboard offers %s, not image/png and image/bmp" % session.clipboard_targets())
    ok_png, png = session.clipboard("image/png")
    ok_bmp, bmp = session.clipboard("image/bmp")
    check(ok_png and png, "reading image/png from the clipboard failed")
    check(ok_bmp and bmp, "reading image/bmp from the clipboard failed")
    return png, bmp


def check_picture_pixels(png, bmp):
    """The PNG and the BMP on the clipboard: a well-formed BMP and the same pixels in
    both, a non-empty line cropped to its ink with a white margin. Returns the picture."""
    check(png.startswith(b"\x89PNG\r\n\x1a\n"), "image/png does not start with the PNG signature")
    picture = pictures.decode(png)
    problems = pictures.bmp_layout_problems(bmp)
    check(not problems, "image/bmp: " + "; ".join(problems))
    for label, other in (("PIL's reading", pictures.decode(bmp)), ("a plain reading", pictures.bmp_pixels(bmp))):
        check(other.size == picture.size, "the BMP (%s) is %s, the PNG %s" % (label, other.size, picture.size))
        check(other.tobytes() == picture.tobytes(), "the BMP (%s) and the PNG differ in pixels" % label)
    ink = pictures.non_white_bounds(picture)
    check(ink is not None, "the %dx%d picture of a non-empty line is all white" % picture.size)
    w, h = picture.size
    margins = (ink[0], ink[1], w - 1 - ink[2], h - 1 - ink[3])
    check(margins == (6, 6, 6, 6), "the picture is not cropped to its ink: white margins left, top, right, "
          "bottom %s, expected 6 each" % (margins,))
    return picture


def wait_preview(program, picture, artefact):
    """Waits until the window shows the picture pixel for pixel, in the screen's device
    pixels, at the preview's place."""
    x, y = program.scaled(*PREVIEW_AT)
    width, height = program.scaled(*CLIENT_SIZE)
    w, h = picture.size
    check(y + h <= height and x + w <= width, "a %dx%d picture does not fit the window" % (w, h))
    want = picture.tobytes()
    shown = [None]

    def matches():
        shown[0] = program.screenshot_client(artefact).crop((x, y, x + w, y + h))
        return shown[0].tobytes() == want

    if not poll(matches, SCREEN_TIMEOUT, 0.1):
        diff = sum(1 for a, b in zip(shown[0].getdata(), picture.getdata()) if a != b)
        raise Failed("the preview at %s differs from the %dx%d picture in %d pixels (see %s)"
                     % ((x, y), w, h, diff, artefact))


# Every file the programs write is first a hidden temporary of this prefix beside it.
TEMPORARY_PREFIX = ".velomarin-"


def temporary_files(directory):
    return sorted(name for name in os.listdir(directory) if name.startswith(TEMPORARY_PREFIX))


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def file_bytes(path):
    """The file's bytes, or None when there is none to read."""
    try:
        return read_file(path)
    except OSError:
        return None


def make_unwritable(case, directory, mode=0o555, restore=0o755):
    """Takes write access away (as root, with the immutable attribute too) until the
    case ends; skips the case where the directory stays writable."""
    os.chmod(directory, mode)
    case.cleanups.append(lambda: os.chmod(directory, restore))
    if os.geteuid() == 0:
        result = subprocess.run(["chattr", "+i", directory], capture_output=True, timeout=10)
        if result.returncode != 0:
            raise Skipped("root can write anywhere and chattr +i failed here: %s"
                          % result.stderr.decode("utf-8", "replace").strip())
        case.cleanups.append(lambda: subprocess.run(["chattr", "-i", directory], capture_output=True, timeout=10))
    probe = os.path.join(directory, "probe")
    try:
        open(probe, "wb").close()
    except OSError:
        return
    os.unlink(probe)
    raise Skipped("the directory stays writable for this user even with mode %o" % mode)


def _terminate(signum, frame):
    raise SystemExit(128 + signum)


def main(argv, cases, script, prepare=None, tools=(), screen=None):
    """Runs the cases in one X session and prints a line for each; 1 when any failed.
    prepare(session), when given, is called once the session is up; tools are needed on
    top of the X session's; screen is the X screen's size."""
    if len(argv) != 3:
        print("usage: %s PATH/TO/velomarin ARTEFACT_DIR" % script, file=sys.stderr)
        return 2
    executable = os.path.abspath(argv[1])
    artefacts = os.path.abspath(argv[2])
    os.makedirs(artefacts, exist_ok=True)
    for name in os.listdir(artefacts):
        if name.startswith(tuple(case + "-" for case, _ in cases)):
            os.unlink(os.path.join(artefacts, name))
    signal.signal(signal.SIGTERM, _terminate)
    signal.signal(signal.SIGHUP, _terminate)

    missing = [tool for tool in ("Xvfb", "openbox", "xdotool", "xclip", "xwininfo", "xprop", "import") + tuple(tools)
               if not shutil.which(tool)]
    if missing:
        print("FAIL: missing tools: %s" % " ".join(missing))
        print("0 passed, %d failed" % len(cases))
        return 1

    passed = failed = skipped = 0
    session = Session(screen) if screen else Session()
    started = time.monotonic()
    try:
        session.start()
        print("X server %s, window manager openbox, artefacts in %s" % (session.display, artefacts), flush=True)
        if prepare:
            prepare(session)
        for name, run_case in cases:
            case_started = time.monotonic()
            case = Case(session, executable, artefacts, name)
            try:
                try:
                    run_case(case)
                finally:
                    case.finish()
            except Skipped as reason:
                skipped += 1
                print("SKIP %s: %s" % (name, reason), flush=True)
                continue
            except (Failed, ToolError) as error:
                failed += 1
                print("FAIL %s: %s" % (name, error), flush=True)
                continue
            except Exception:
                failed += 1
                print("FAIL %s: the test itself broke:\n%s" % (name, traceback.format_exc()), flush=True)
                continue
            passed += 1
            print("PASS %s (%.1f s)" % (name, time.monotonic() - case_started), flush=True)
    except ToolError as error:
        print("FAIL: the X session could not be set up: %s" % error)
        failed += len(cases) - passed - failed - skipped
    finally:
        session.close()
    if skipped:
        print("%d skipped" % skipped)
    print("took %.1f s" % (time.monotonic() - started))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


def check_window_icon(session, program):
    """The window carries the program's icon for the window list (_NET_WM_ICON), at the
    small sizes a task bar shows."""
    said = session.run(["xprop", "-id", program.window, "_NET_WM_ICON"], check=False).stdout.decode("utf-8", "replace")
    sizes = {(int(w), int(h)) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", said)}
    check({(16, 16), (32, 32), (48, 48)} <= sizes, "the window's _NET_WM_ICON has the sizes %s: %s"
          % (sorted(sizes), said.splitlines()[:1]))
