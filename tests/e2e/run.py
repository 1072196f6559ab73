"""End-to-end tests: the real program in its own X server, driven by clicks, watched
through the clipboard, the files it writes and screenshots.

    python3 tests/e2e/run.py PATH/TO/velomarin ARTEFACT_DIR

Screenshots stay in ARTEFACT_DIR for a person to look at."""

import os
import shutil
import signal
import subprocess
import sys
import time
import traceback

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image, ImageDraw, ImageFont  # noqa: E402

import pictures  # noqa: E402
from program import (ACTION_KEYS, CLEAR_KEY, CLIENT_SIZE, COPY_KEY, DELETE_KEY, FIRST_WORD_KEY,  # noqa: E402
                     FONT_FILE, KEY_CHARACTERS, PICTURE_NAME, PREVIEW_AT, RENDER_KEY, SPACE_KEY, WINDOW_TITLE, Program,
                     key_character, key_rect)
from xsession import Session, ToolError, poll  # noqa: E402

CLIPBOARD_TIMEOUT = 5.0
FILE_TIMEOUT = 10.0
SCREEN_TIMEOUT = 5.0
EXIT_TIMEOUT = 10.0
GLYPH_KEY_PIXELS = 20  # the keys' 15 pt at 96 dpi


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

    def program(self, subdirectory="bin", cache=None):
        program = Program(self.session, self.executable, os.path.join(self.directory, subdirectory), cache)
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
    holder = session.offer_text(sentinel)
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
    """Waits until the window shows the picture pixel for pixel at the preview's place."""
    x, y = PREVIEW_AT
    w, h = picture.size
    check(y + h <= CLIENT_SIZE[1] and x + w <= CLIENT_SIZE[0], "a %dx%d picture does not fit the window" % (w, h))
    want = picture.tobytes()
    shown = [None]

    def matches():
        shown[0] = program.screenshot_client(artefact).crop((x, y, x + w, y + h))
        return shown[0].tobytes() == want

    if not poll(matches, SCREEN_TIMEOUT, 0.1):
        diff = sum(1 for a, b in zip(shown[0].getdata(), picture.getdata()) if a != b)
        raise Failed("the preview at %s differs from the %dx%d picture in %d pixels (see %s)"
                     % (PREVIEW_AT, w, h, diff, artefact))


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def file_bytes(path):
    """The file's bytes, or None when there is none to read."""
    try:
        return read_file(path)
    except OSError:
        return None


# --- the cases ------------------------------------------------------------------------

def case_window(case):
    """The window, typing from every part of the keyboard, copying as text, closing."""
    session = case.session
    program = case.start()
    title = program.title()
    check(title == WINDOW_TITLE, "window title %r, expected %r" % (title, WINDOW_TITLE))
    size = program.client_size()
    check(size == CLIENT_SIZE, "client area %dx%d, expected %dx%d" % (size + CLIENT_SIZE))

    misplaced = misplaced_keys(program.screenshot_client(case.artefact("started")))
    check(not misplaced, "%d keys are not drawn where they belong, e.g. keys %s"
          % (len(misplaced), misplaced[:8]))

    # Both blocks, the taller top row, each lower row and its second half, word keys.
    keys = [0, 4, 59, 60, 119, 120, 125, 136, 137, 140, 142, 148, 149, 190, 310, 339]
    program.click(*keys)
    got = copy_line(session, program)
    expected = "".join(key_character(k) for k in keys).encode("utf-8")
    program.screenshot_client(case.artefact("typed"))
    check(got == expected, "clipboard text after keys %s is %s; expected %s"
          % (keys, describe_text(got), describe_text(expected)))
    check(len(got) == 4 * len(keys), "not 4 bytes of UTF-8 per character: %d bytes" % len(got))

    # Maximizing the window moves no control and keeps the client area; a click still
    # lands on its key.
    if shutil.which("wmctrl"):
        session.run(["wmctrl", "-i", "-r", program.window, "-b", "add,maximized_vert,maximized_horz"])
        time.sleep(0.5)
        size = program.client_size()
        check(size == CLIENT_SIZE, "after maximizing the client area is %dx%d" % size)
        misplaced = misplaced_keys(program.screenshot_client(case.artefact("maximized")))
        check(not misplaced, "after maximizing %d keys moved, e.g. keys %s" % (len(misplaced), misplaced[:8]))
        program.click(CLEAR_KEY, 2)
        got = copy_line(session, program, text_expected=True)
        check(got == key_character(2).encode("utf-8"), "after maximizing, clear and key 2 give %s"
              % describe_text(got))

    program.close_politely()
    code = program.wait_exit(EXIT_TIMEOUT)
    check(code is not None, "the program was still running %.0f s after the window manager closed the window"
          % EXIT_TIMEOUT)
    check(code == 0, "the program ended with exit code %d after the window was closed; output: %s"
          % (code, program.output()[-2000:]))


def misplaced_keys(client):
    """Keys whose button frame is not on the edges of their place: the middle of each
    edge is frame, the pixel just outside it window background."""
    background = client.getpixel((5, CLIENT_SIZE[1] - 5))
    grey = client.convert("L").load()
    pixels = client.load()
    wrong = []
    keys = list(range(150)) + list(range(FIRST_WORD_KEY, FIRST_WORD_KEY + 150)) + sorted(ACTION_KEYS)
    for key in keys:
        x, y, w, h = key_rect(key)
        mx, my = x + w // 2, y + h // 2
        edges = (((mx, y), (mx, y - 1)), ((mx, y + h - 1), (mx, y + h)),
                 ((x, my), (x - 1, my)), ((x + w - 1, my), (x + w, my)))
        if any(grey[edge] >= 200 or pixels[outside] != background for edge, outside in edges):
            wrong.append(key)
    return wrong


def case_text_commands(case):
    """The text keys as another program sees them through the clipboard."""
    session = case.session
    program = case.start()
    a, b, c, d = 0, 17, 92, 33
    ga, gc, gd = (key_character(k).encode() for k in (a, c, d))

    got = copy_line(session, program)
    check(got == b"", "copy on the empty line gave %s" % describe_text(got))

    program.click(a, b, DELETE_KEY)
    got = copy_line(session, program, text_expected=True)
    check(got == ga, "glyph, glyph, delete, copy gave %s; expected the first glyph alone" % describe_text(got))

    program.click(SPACE_KEY)
    got = copy_line(session, program)
    check(got == ga + b"  ", "glyph and the space key gave %s; expected the glyph and two spaces"
          % describe_text(got))

    # Keys that empty the clipboard take away what another program put there.
    for label, key in (("ein Zeichen löschen", DELETE_KEY), ("alles Löschen", CLEAR_KEY),
                       ("ein Zeichen löschen on the empty line", DELETE_KEY)):
        holder = session.offer_text("foreign")
        program.click(key)
        left = wait_clipboard_change(session, b"foreign")
        session.stop_process(holder)
        check(left is not None, "after %r the clipboard still offers the other program's text" % label)
        check(b"foreign" not in left[1], "after %r the clipboard gives %r" % (label, left[1]))

    check(poll(lambda: not program.display_ink(program.screenshot_client()), SCREEN_TIMEOUT, 0.1),
          "the display still shows text after 'alles Löschen'")

    # Keys that only write leave it alone. The display changing shows the click was
    # handled; the space is followed by a glyph for that, as it draws nothing.
    for label, keys in (("a glyph key", [c]), ("Leerzeichen (2x) and a glyph key", [SPACE_KEY, d])):
        holder = session.offer_text("foreign")
        before = program.screenshot_client()
        program.click(*keys)
        program.wait_display_change(before)
        ok, text = session.clipboard()
        session.stop_process(holder)
        check((ok, text) == (True, b"foreign"), "after %s the clipboard gives %r, not the other program's "
              "'foreign'" % (label, text))

    got = copy_line(session, program)
    program.screenshot_client(case.artefact("line"))
    check(got == gc + b"  " + gd, "after clearing, glyph, space key, glyph: copy gave %s" % describe_text(got))
    check(program.process.poll() is None, "the program ended during the text commands")


def case_picture(case):
    """Typesetting the line into a picture: the file, the clipboard, the preview."""
    session = case.session
    program = case.start()
    path = os.path.join(program.directory, PICTURE_NAME)

    program.click(0, 2, SPACE_KEY, 92, 33, RENDER_KEY)
    check(poll(lambda: os.path.exists(path), FILE_TIMEOUT, 0.05),
          "no %s beside the executable %.0f s after the picture key" % (PICTURE_NAME, FILE_TIMEOUT))
    png, bmp = clipboard_pictures(session)
    first = read_file(path)
    for name, data in (("vavazoduv.png", first), ("clipboard.png", png), ("clipboard.bmp", bmp)):
        with open(case.artefact(name, ""), "wb") as f:
            f.write(data)
    check(png == first, "image/png on the clipboard (%d bytes) is not the file's bytes (%d)" % (len(png), len(first)))
    picture = check_picture_pixels(png, bmp)
    wait_preview(program, picture, case.artefact("preview"))

    # A longer line: the file is replaced by a new one, never rewritten in place.
    old_inode = os.stat(path).st_ino
    program.click(17, RENDER_KEY)
    check(poll(lambda: file_bytes(path) not in (None, first), FILE_TIMEOUT, 0.05),
          "%s kept its old content after rendering a longer line" % PICTURE_NAME)
    check(os.stat(path).st_ino != old_inode, "the new picture was written into the old file, not put in its place")
    second = read_file(path)
    check(poll(lambda: session.clipboard("image/png")[1] == second, CLIPBOARD_TIMEOUT, 0.1),
          "image/png on the clipboard is not the new file's bytes")
    png, bmp = clipboard_pictures(session)
    new_picture = check_picture_pixels(png, bmp)
    check(new_picture.size[0] > picture.size[0], "the picture of the longer line is %dx%d, the shorter one's %dx%d"
          % (new_picture.size + picture.size))
    names = sorted(os.listdir(program.directory))
    check(names == sorted(["velomarin", PICTURE_NAME]), "files beside the executable: %s" % names)
    wait_preview(program, new_picture, case.artefact("preview-longer"))
    # The window alone, as docs/screenshot.png shows it (scripts/screenshot.sh).
    program.screenshot_client().save(case.artefact("window"))

    # Clearing takes the picture off the clipboard and leaves a white 20x60 preview.
    program.click(CLEAR_KEY)
    check(poll(lambda: "image/png" not in session.clipboard_targets(), CLIPBOARD_TIMEOUT, 0.1),
          "after 'alles Löschen' the clipboard still offers image/png")
    wait_preview(program, Image.new("RGB", (20, 60), "white"), case.artefact("cleared"))
    x, y = PREVIEW_AT
    w, h = new_picture.size
    client = program.screenshot_client(case.artefact("cleared"))
    left_over = pictures.dark_pixels(client.crop((x + 20, y, x + w, y + h)))
    check(not left_over, "%d dark pixels of the old picture remain beside the blank preview" % len(left_over))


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


def case_read_only_directory(case):
    """A program directory it can't write to: the picture still reaches the preview and
    the clipboard, and no file appears."""
    session = case.session
    program = case.program()
    make_unwritable(case, program.directory)
    program.start()
    program.click(0, 2, 92, RENDER_KEY)
    png, bmp = clipboard_pictures(session)
    picture = check_picture_pixels(png, bmp)
    wait_preview(program, picture, case.artefact("preview"))
    names = os.listdir(program.directory)
    check(names == ["velomarin"], "files in the read-only directory: %s" % sorted(names))
    check(program.process.poll() is None, "the program ended after rendering into a read-only directory")


def case_font(case):
    """The glyph font: written to the private cache at start-up and drawn on the keys."""
    cache = os.path.join(case.directory, "cache")
    os.mkdir(cache, 0o700)
    program = case.start(cache=cache)
    glyph_key, word_key = 2, 192   # "ala": two crossed strokes, and its word

    client = [None]

    def drawn():
        client[0] = program.screenshot_client(case.artefact("keys"))
        return program.has_ink(client[0], glyph_key)

    check(poll(drawn, SCREEN_TIMEOUT, 0.1), "glyph key %d shows no ink" % glyph_key)
    key = program.key_image(client[0], glyph_key)
    key.save(case.artefact("glyph-key-ala"))
    program.key_image(client[0], word_key).save(case.artefact("word-key-ala"))
    ink = pictures.dark_pixels(key, inset=1)
    w, h = key_rect(glyph_key)[2:]
    cx, cy = pictures.centroid(ink)
    check(abs(cx - w / 2) <= 5 and abs(cy - h / 2) <= 5,
          "the glyph's ink is centred at (%.1f, %.1f) in a %dx%d key" % (cx, cy, w, h))
    word_ink = pictures.dark_pixels(program.key_image(client[0], word_key), inset=1)
    check(word_ink, "word key %d shows no caption" % word_key)

    font_path = os.path.join(cache, FONT_FILE)
    check(os.path.isfile(font_path) and not os.path.islink(font_path), "no font file %s" % font_path)
    mode = os.stat(font_path).st_mode & 0o777
    check(not mode & 0o022, "the font file has mode %03o: others can write it" % mode)
    folder_mode = os.stat(os.path.dirname(font_path)).st_mode & 0o777
    check(folder_mode == 0o700, "the font folder has mode %03o, not 700" % folder_mode)
    data = read_file(font_path)
    check(data[:4] in (b"OTTO", b"\x00\x01\x00\x00"), "%s is not an OpenType font" % font_path)
    mapped = pictures.cmap_code_points(data)
    missing = ["key %d U+%04X" % (k, c) for k, c in sorted(KEY_CHARACTERS.items()) if c not in mapped]
    check(not missing, "the program's font has no glyph for %s" % ", ".join(missing))

    # The key's ink has the size and place of the glyph drawn from that very file
    # (a fallback font's glyph for the character would be another shape).
    own = own_font_ink(font_path, key_character(glyph_key), (w, h))
    got_box, own_box = pictures.bounds(ink), pictures.bounds(own)
    got_size = (got_box[2] - got_box[0] + 1, got_box[3] - got_box[1] + 1)
    own_size = (own_box[2] - own_box[0] + 1, own_box[3] - own_box[1] + 1)
    check(abs(got_size[0] - own_size[0]) <= 2 and abs(got_size[1] - own_size[1]) <= 2,
          "the key's ink is %dx%d, the program's own font draws the glyph %dx%d at %d px"
          % (got_size + own_size + (GLYPH_KEY_PIXELS,)))
    overlap = shape_agreement(ink, own)
    check(overlap >= 0.8, "the key's ink matches the program's own font in only %.0f%% of its shape (see %s)"
          % (100 * overlap, case.artefact("glyph-key-ala")))


def own_font_ink(font_path, character, size):
    font = ImageFont.truetype(font_path, GLYPH_KEY_PIXELS)
    image = Image.new("RGB", size, "white")
    ImageDraw.Draw(image).text((size[0] / 2, size[1] / 2), character, font=font, fill="black", anchor="mm")
    return pictures.dark_pixels(image)


def shape_agreement(ink, own):
    """How well two inks lie over each other, laid by their centres: the smaller of the
    shares of each that falls within a pixel of the other."""
    (ax, ay), (bx, by) = pictures.centroid(ink), pictures.centroid(own)
    dx, dy = round(bx - ax), round(by - ay)
    moved = {(x + dx, y + dy) for x, y in ink}
    own = set(own)

    def near(points):
        return {(x + i, y + j) for x, y in points for i in (-1, 0, 1) for j in (-1, 0, 1)}

    return min(len(moved & near(own)) / len(moved), len(own & near(moved)) / len(own))


CASES = [
    ("window", case_window),
    ("text-commands", case_text_commands),
    ("picture", case_picture),
    ("read-only-directory", case_read_only_directory),
    ("font", case_font),
]


def _terminate(signum, frame):
    raise SystemExit(128 + signum)


def main(argv, cases=CASES, script="run.py", prepare=None):
    """Runs the cases in one X session and prints a line for each; 1 when any failed.
    prepare(session), when given, is called once the session is up."""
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

    missing = [tool for tool in ("Xvfb", "openbox", "xdotool", "xclip", "xwininfo", "xprop", "import")
               if not shutil.which(tool)]
    if missing:
        print("FAIL: missing tools: %s" % " ".join(missing))
        print("0 passed, %d failed" % len(cases))
        return 1

    passed = failed = skipped = 0
    session = Session()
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


if __name__ == "__main__":
    sys.exit(main(sys.argv))
