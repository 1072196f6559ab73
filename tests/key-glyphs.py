#!/usr/bin/python3
"""Every key glyph keeps its outline: a digest of each key's outline in the built font
against the one recorded in tests/key-glyphs.tsv. A glyph redrawn on purpose is recorded
anew with --update (and the change said in docs/font.md); any other difference fails,
naming the glyphs, so a change to the compiler or to a shared part of a source cannot
redraw a key glyph unnoticed.

usage: key-glyphs.py FONT.otf KEYS.tsv RECORDED.tsv [--update]
"""
import hashlib
import sys

from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont


def key_code_points(keys_path):
    with open(keys_path, encoding="utf-8") as f:
        return [int(line.split("\t")[0], 16) for line in f if line.strip() and not line.startswith("#")]


def digests(font_path, code_points):
    font = TTFont(font_path)
    glyph_set, cmap = font.getGlyphSet(), font.getBestCmap()
    out = {}
    for cp in code_points:
        name = cmap.get(cp)
        if name is None:
            out[cp] = "missing"
            continue
        pen = RecordingPen()
        glyph_set[name].draw(pen)
        outline = [(op, [tuple(round(v) for v in point) for point in args]) for op, args in pen.value]
        width = glyph_set[name].width
        out[cp] = hashlib.sha256(repr((width, outline)).encode()).hexdigest()[:20]
    return out


def main():
    args = [a for a in sys.argv[1:] if a != "--update"]
    if len(args) != 3:
        sys.exit(__doc__.split("\n\n")[1])
    font_path, keys_path, recorded_path = args
    now = digests(font_path, key_code_points(keys_path))
    if "--update" in sys.argv:
        with open(recorded_path, "w", encoding="utf-8") as f:
            f.write("# The outline digest of every key glyph (tests/key-glyphs.py --update writes it).\n")
            f.writelines(f"{cp:X}\t{d}\n" for cp, d in now.items())
        return
    with open(recorded_path, encoding="utf-8") as f:
        recorded = {int(c, 16): d for c, d in (line.split() for line in f if line.strip() and not line.startswith("#"))}
    changed = [f"U+{cp:X}" for cp in now if recorded.get(cp) != now[cp]]
    gone = [f"U+{cp:X}" for cp in recorded if cp not in now]
    if changed or gone:
        sys.exit(f"key-glyphs.py: outlines differ from {recorded_path}: {' '.join(changed)}"
                 + (f"; no longer keys: {' '.join(gone)}" if gone else ""))
    print(f"{len(now)} key glyphs as recorded")


if __name__ == "__main__":
    main()
