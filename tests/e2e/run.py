"""End-to-end tests: the real program in its own X server, driven by clicks, watched
through the clipboard, the files it writes and screenshots.

    python3 tests/e2e/run.py PATH/TO/velomarin ARTEFACT_DIR

Screenshots stay in ARTEFACT_DIR for a person to look at."""

import os
import shutil
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image, ImageDraw, ImageFont  # noqa: E402

import pictures  # noqa: E402
import steps  # noqa: E402
from program import (ACTION_KEYS, CLEAR_KEY, CLIENT_SIZE, COPY_KEY, DELETE_KEY, FIRST_WORD_KEY,  # noqa: E402
                     FONT_FILE, KEY_CHARACTERS, PICTURE_NAME, PREVIEW_AT, RENDER_KEY, SPACE_KEY, WINDOW_TITLE,
                     fitted_key_rect, key_character, key_rect)
from steps import (CLIPBOARD_TIMEOUT, EXIT_TIMEOUT, FILE_TIMEOUT, SCREEN_TIMEOUT, Failed, check,  # noqa: E402
                   check_picture_pixels, clipboard_pictures, copy_line, describe_text, file_bytes, make_unwritable,
                   read_file, wait_clipboard_change, wait_preview)
from xsession import poll  # noqa: E402

GLYPH_KEY_PIXELS = 20  # the keys' 15 pt at 96 dpi


# --- the cases ------------------------------------------------------------------------

def case_window(case):
    """The window, typing from every part of the keyboard, copying as text, closing."""
    session = case.session
    program = case.start()
    title = program.title()
    check(title == WINDOW_TITLE, "window title %r, expected %r" % (title, WINDOW_TITLE))
    size = program.client_size()
    check(size == CLIENT_SIZE, "client area %dx%d, expected %dx%d" % (size + CLIENT_SIZE))
    steps.check_window_icon(session, program)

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

    # Maximizing the window scales the keyboard into it; a click still lands on its key.
    if shutil.which("wmctrl"):
        session.run(["wmctrl", "-i", "-r", program.window, "-b", "add,maximized_vert,maximized_horz"])
        check(poll(lambda: program.client_size() != CLIENT_SIZE, SCREEN_TIMEOUT, 0.1),
              "after maximizing the client area is still %dx%d" % CLIENT_SIZE)
        size = program.client_size()

        def relaid():  # the window's own keys drawn at their new places
            screen = program.session.screenshot(case.artefact("maximized"))
            x, y = program.client_origin()
            k = fitted_key_rect(COPY_KEY, *size)
            return len(pictures.dark_pixels(screen.crop((x + k[0], y + k[1], x + k[0] + k[2], y + k[1] + k[3])), inset=4)) > 10

        check(poll(relaid, SCREEN_TIMEOUT, 0.1), "after maximizing the keys are not where the scale puts them")
        for key in (CLEAR_KEY, 2):
            x, y, w, h = fitted_key_rect(key, *size)
            session.run(["xdotool", "mousemove", "--window", program.window, str(x + w // 2), str(y + h // 2),
                         "click", "1"])
        # Restored, the window is its design size again, its keys where they were.
        session.run(["wmctrl", "-i", "-r", program.window, "-b", "remove,maximized_vert,maximized_horz"])
        check(poll(lambda: program.client_size() == CLIENT_SIZE, SCREEN_TIMEOUT, 0.1),
              "restored, the client area is %dx%d" % program.client_size())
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


CARTOUCHE_START, CARTOUCHE_END = 137, 138


def case_cartouche(case):
    """A name in a cartouche: clicked on the keys, typeset, pasted as one closed frame."""
    session = case.session
    program = case.start()
    check(key_character(CARTOUCHE_START) == "\U000F1990" and key_character(CARTOUCHE_END) == "\U000F1991",
          "keys %d and %d are not the cartouche's start and end" % (CARTOUCHE_START, CARTOUCHE_END))
    program.click(0, CARTOUCHE_START, 17, 92, 33, CARTOUCHE_END, RENDER_KEY)
    png, bmp = clipboard_pictures(session)
    with open(case.artefact("clipboard.png", ""), "wb") as f:
        f.write(png)
    picture = check_picture_pixels(png, bmp)
    wait_preview(program, picture, case.artefact("preview"))

    # The glyph before the name, 4 white columns, then the frame: one run of inked
    # columns, whose top and bottom strokes are unbroken between its rounded ends.
    w, h = picture.size
    data = picture.convert("RGB").load()
    inked = [x for x in range(w) if any(data[x, y] != (255, 255, 255) for y in range(h))]
    runs = []
    for x in inked:
        if runs and runs[-1][1] == x - 1:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    check(len(runs) == 2, "the picture of a glyph and a name has %d runs of ink, not 2: %s (see %s)"
          % (len(runs), runs, case.artefact("clipboard.png", "")))
    check(runs[1][0] - runs[0][1] - 1 == 4, "%d white columns between the glyph and the name, not 4"
          % (runs[1][0] - runs[0][1] - 1))
    left, right = runs[1]
    rows = [y for y in range(h) if any(data[x, y] != (255, 255, 255) for x in range(left, right + 1))]
    top, bottom = min(rows), max(rows)
    corner = (bottom - top) // 3
    for y, stroke in ((top + 1, "top"), (bottom - 1, "bottom")):
        gaps = [x for x in range(left + corner, right - corner + 1) if data[x, y] == (255, 255, 255)]
        check(not gaps, "the frame's %s stroke is broken at columns %s" % (stroke, gaps[:8]))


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
    ("cartouche", case_cartouche),
    ("read-only-directory", case_read_only_directory),
    ("font", case_font),
]


if __name__ == "__main__":
    sys.exit(steps.main(sys.argv, CASES, "run.py"))
