#!/usr/bin/python3
"""The Latin stroke source compiles, alone, to a sound alphabet.

usage: latin-font.py BUILD-FONT.py LATIN.strokes

Every printable ASCII character has a glyph under its AGL name, with ink that stays
inside the line box (y 0..1000, which is all the picture keeps) and near its advance;
no outline is left open or crossing itself, and the letters and figures with counters
keep them: a tangency that overlap removal stumbles on fills or drops a counter.
"""
import os
import subprocess
import sys
import tempfile

import fontforge
from fontTools.agl import toUnicode

# Closed counters (holes) each glyph must show; every other glyph has none.
COUNTERS = {
    "A": 1, "B": 2, "D": 1, "O": 1, "P": 1, "Q": 1, "R": 1,
    "a": 1, "b": 1, "d": 1, "e": 1, "g": 1, "o": 1, "p": 1, "q": 1,
    "zero": 1, "four": 1, "six": 1, "eight": 2, "nine": 1,
    "numbersign": 1, "dollar": 2, "percent": 2, "ampersand": 2, "at": 1,
}
# Pieces of ink that stand apart: dots, i's and j's tittles, the two-stroke marks.
PIECES = {"exclam": 2, "quotedbl": 2, "colon": 2, "semicolon": 2, "question": 2,
          "equal": 2, "i": 2, "j": 2, "percent": 3, "zero": 2}


def problems(font):
    found = []
    for cp in range(0x21, 0x7F):
        if cp not in font:
            found.append(f"U+{cp:04X}: no glyph")
            continue
        g = font[cp]
        name = g.glyphname
        if toUnicode(name) != chr(cp):
            found.append(f"U+{cp:04X}: named {name}, which is not its AGL name")
        contours = list(g.foreground)
        if not contours:
            found.append(f"{name}: no ink")
            continue
        x0, y0, x1, y1 = g.boundingBox()
        if y0 < 0 or y1 > 1000:
            found.append(f"{name}: ink from y {y0:.0f} to {y1:.0f}, outside the line box")
        if x0 < -60 or x1 > g.width + 60 or g.width <= 0:
            found.append(f"{name}: ink from x {x0:.0f} to {x1:.0f} for advance {g.width}")
        flags = g.validate(True) & (0x2 | 0x4 | 0x8)  # open, self-crossing, wrong direction
        if flags:
            found.append(f"{name}: outline check flags {flags:#x}")
        holes = sum(1 for c in contours if not c.isClockwise())
        if holes != COUNTERS.get(name, 0):
            found.append(f"{name}: {holes} counters, expected {COUNTERS.get(name, 0)}")
        if len(contours) - holes != PIECES.get(name, 1):
            found.append(f"{name}: {len(contours) - holes} pieces of ink, "
                         f"expected {PIECES.get(name, 1)}")
    return found


def main():
    compiler, source = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "latin.otf")
        subprocess.run([sys.executable, compiler, source, out], check=True)
        font = fontforge.open(out)
        found = problems(font)
        font.close()
    for line in found:
        print(line)
    if found:
        sys.exit(f"{len(found)} problems in {source}")
    print(f"{source}: all 94 printable ASCII glyphs sound")


if __name__ == "__main__":
    main()
