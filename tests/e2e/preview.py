"""End-to-end test of the preview on a small screen: on a 1024 x 600 screen, with the
largest picture size, a long line's picture is taller and wider than the room below the
display; the preview shows it inside the window, scroll bars and all, and the wheel
scrolls it down. The screenshots stay in ARTEFACT_DIR for a person to look at.

    python3 tests/e2e/preview.py PATH/TO/velomarin ARTEFACT_DIR"""

import io
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image  # noqa: E402

from fit import FittedProgram  # noqa: E402
from program import CLIENT_SIZE, PICTURE_NAME, PREVIEW_AT, RENDER_KEY, _round  # noqa: E402
from steps import FILE_TIMEOUT, SCREEN_TIMEOUT, Failed, check, main  # noqa: E402
from xsession import poll  # noqa: E402

SCREEN = (1024, 600)
LARGEST_SIZE = 75
KEYS = list(range(0, 40))
MATCHED_COLUMNS = 200  # of the picture's left part, enough to tell one row from another
SEARCH = 3  # pixels either way of the preview's place as the scaling rounds it


def preview_origin(width, height):
    """Where the window's scaling puts the preview's top-left in a client area this size."""
    factor = min(width / CLIENT_SIZE[0], height / CLIENT_SIZE[1])
    offset = max(0, (width - _round(CLIENT_SIZE[0] * factor)) // 2)
    return _round(PREVIEW_AT[0] * factor) + offset, _round(PREVIEW_AT[1] * factor)


def rows_shown(client, picture, at, first_row):
    """How many of the picture's rows from first_row on the client shows one under the
    other from `at` down, its left columns compared pixel for pixel."""
    x, y = at
    width = min(MATCHED_COLUMNS, picture.width, client.width - x)
    count = 0
    while y + count < client.height and first_row + count < picture.height:
        shown = client.crop((x, y + count, x + width, y + count + 1)).tobytes()
        if shown != picture.crop((0, first_row + count, width, first_row + count + 1)).tobytes():
            break
        count += 1
    return count


def find_preview(client, picture, near, first_row=0):
    """The place near `near` where the client shows the picture's rows from first_row on,
    and how many of them; None when it shows none there."""
    best = None
    for dy in range(-SEARCH, SEARCH + 1):
        for dx in range(-SEARCH, SEARCH + 1):
            at = (near[0] + dx, near[1] + dy)
            count = rows_shown(client, picture, at, first_row)
            if count > 8 and (best is None or count > best[1]):
                best = (at, count)
    return best


def case_largest_size_on_a_small_screen(case):
    program = case.program(kind=FittedProgram)
    folder = os.path.join(program.directory + "-config", "velomarin")  # FittedProgram's settings
    os.makedirs(folder, mode=0o700)
    with open(os.path.join(folder, "settings.ini"), "w", encoding="utf-8") as f:
        f.write("[General]\nversion=1\npicture.size=%d\n" % LARGEST_SIZE)
    program.start()
    width, height = program.geometry()[0][2:]
    check(width < CLIENT_SIZE[0], "the window is %dx%d: not scaled down to the screen" % (width, height))
    program.click(*KEYS)
    program.click(RENDER_KEY)
    path = os.path.join(program.directory, PICTURE_NAME)
    check(poll(lambda: os.path.isfile(path), FILE_TIMEOUT, 0.1), "no picture written")
    with open(path, "rb") as f:
        picture = Image.open(io.BytesIO(f.read())).convert("RGB")
    near = preview_origin(width, height)
    room = height - near[1]
    check(picture.height > room, "the %dx%d picture fits the room of %d rows: no case" % (picture.size + (room,)))

    found = [None]

    def shown():
        found[0] = find_preview(program.screenshot_client(case.artefact("preview")), picture, near)
        return found[0] is not None

    check(poll(shown, SCREEN_TIMEOUT, 0.2), "the preview does not show the picture (see %s)"
          % case.artefact("preview"))
    (x, y), rows = found[0]
    # The rows shown end above the window's bottom edge, with the horizontal bar below them.
    check(y + rows < height - 4, "the preview's %d rows from y %d run to the window's bottom edge at %d"
          % (rows, y, height))
    check(rows < picture.height, "all %d rows shown in a room of %d" % (rows, room))

    program.session.run(["xdotool", "mousemove", "--window", program.window, str(x + 100), str(y + rows // 2),
                         "click", "5"])
    scrolled = [None]

    def moved_down():
        client = program.screenshot_client(case.artefact("scrolled"))
        scrolled[0] = next((first for first in range(1, picture.height - rows + 1)
                            if rows_shown(client, picture, (x, y), first) >= rows), None)
        return scrolled[0] is not None

    if not poll(moved_down, SCREEN_TIMEOUT, 0.2):
        raise Failed("the wheel did not scroll the preview down (see %s)" % case.artefact("scrolled"))


if __name__ == "__main__":
    sys.exit(main(sys.argv, [("largest-size-on-a-small-screen", case_largest_size_on_a_small_screen)],
                  "preview.py", tools=("xprop",), screen=SCREEN))
