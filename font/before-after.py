#!/usr/bin/python3
"""A "before / after" sheet of the glyph forms the second design pass changed: the pronouns
at full size, joined pairs, long glyphs that run their own stroke, ni's directions and the
syllable marks in names, each set by HarfBuzz (PIL's raqm layout) at chat size and large,
in the font as it was before the pass and in FONT.otf now.

usage: before-after.py FONT.otf OUT.png REPOSITORY [REVISION]

The font before is built from the sources and the compiler at REVISION of the git
repository (by default the last revision before the pass). Where git or that revision is
not there (a copy of the sources without their history), the sheet shows the forms now
alone and says so.
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFont

LABEL = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BEFORE = "cb466be4d567a88ab2d908372f2f3ae32d55c108"
FILES = ("font/build-font.py", "font/layout.py", "font/nasin-nanpa.strokes", "font/latin.strokes",
         "font/extras.strokes")
SIZES = (24, 96)


def cp(*code_points):
    return "".join(chr(c) for c in code_points)


MI, SINA, ONA, OLIN, E, LI, MOKU, TOKI, PONA, JAN, SONA = (0xF1934, 0xF195E, 0xF1946, 0xF1945, 0xF1909, 0xF1927,
                                                           0xF1936, 0xF196C, 0xF1954, 0xF1911, 0xF1961)
LON, TAWA, KAMA, LA, NI = 0xF192C, 0xF1969, 0xF1916, 0xF1921, 0xF1941
START, END, LONG, EXT, LONG_END = 0xF1990, 0xF1991, 0xF1997, 0xF1999, 0xF1998
ROWS = [
    ("mi, sina, ona: full size", cp(MI, OLIN, E, SINA, 0x20, ONA, LI, MOKU), None),
    ("stacked: mi & moku, toki & pona", cp(MI, 0xF1995, MOKU, 0x20, TOKI, 0xF1995, PONA), None),
    ("side by side: mi + moku, toki + pona", cp(MI, 0xF1996, MOKU, 0x20, TOKI, 0xF1996, PONA), None),
    ("a pair in a name", cp(START, JAN, TOKI, 0xF1995, PONA, SONA, 0xF1996, MI, END), None),
    ("long lon, tawa", cp(LON, LONG, TOKI, EXT, PONA, EXT, JAN, EXT, LONG_END, 0x20, TAWA, LONG, TOKI, EXT,
                          LONG_END), None),
    ("long kama, la", cp(KAMA, LONG, TOKI, EXT, PONA, EXT, LONG_END, 0x20, LA, 0xF199A, TOKI, EXT, PONA, EXT,
                         0xF199B), None),
    ("ni with cc02=1 .. 8", None, "cc02"),
    ("syllable marks in a name (new)", cp(START, JAN, 0x10FF00, SONA, 0x10FF01, PONA, END), None),
]


def build_before(repository, revision, scratch):
    """The font at revision, or None with the reason."""
    try:
        for path in FILES:
            text = subprocess.run(["git", "-C", repository, "show", f"{revision}:{path}"], check=True,
                                  capture_output=True).stdout
            os.makedirs(os.path.join(scratch, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(scratch, path), "wb") as f:
                f.write(text)
    except (OSError, subprocess.CalledProcessError) as error:
        return None, f"no font before: revision {revision[:12]} is not in {repository} ({error.__class__.__name__})"
    out = os.path.join(scratch, "before.otf")
    sources = [os.path.join(scratch, p) for p in FILES[2:]]
    run = subprocess.run([sys.executable, os.path.join(scratch, FILES[0])] + sources + [out], capture_output=True)
    if run.returncode:
        return None, "the font before did not build"
    return out, None


def draw_row(d, font_path, x, y, size, text, features):
    font = ImageFont.truetype(font_path, size, layout_engine=ImageFont.Layout.RAQM)
    if features == "cc02":
        for n in range(1, 9):
            d.text((x + (n - 1) * size * 1.1, y + size), chr(NI), font=font, fill="black", anchor="ls",
                   features=[f"cc02={n}"])
    else:
        d.text((x, y + size), text, font=font, fill="black", anchor="ls")


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__.split("\n\n")[1])
    after, out, repository = sys.argv[1:4]
    revision = sys.argv[4] if len(sys.argv) == 5 else BEFORE
    with tempfile.TemporaryDirectory() as scratch:
        before, note = build_before(repository, revision, scratch)
        label = ImageFont.truetype(LABEL, 14)
        columns = [("before", before), ("after", after)]
        col_w, row_h = 1150, sum(int(s * 1.25) for s in SIZES) + 30
        im = Image.new("RGB", (260 + 2 * col_w, 40 + row_h * len(ROWS)), "white")
        d = ImageDraw.Draw(im)
        for c, (title, path) in enumerate(columns):
            d.text((260 + c * col_w + 10, 10), title if path else f"{title}: {note}", font=label, fill=(40, 40, 40))
        for r, (title, text, features) in enumerate(ROWS):
            top = 40 + r * row_h
            d.line((0, top, im.size[0], top), fill=(225, 225, 225))
            d.text((10, top + 10), title, font=label, fill=(60, 60, 60))
            for c, (_, path) in enumerate(columns):
                if not path:
                    continue
                y = top + 8
                for size in SIZES:
                    draw_row(d, path, 260 + c * col_w + 10, y, size, text, features)
                    y += int(size * 1.25)
        im.save(out)
    if note:
        print(f"before-after.py: {note}")


if __name__ == "__main__":
    main()
