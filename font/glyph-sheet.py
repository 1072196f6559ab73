#!/usr/bin/python3
"""Render every glyph of a built nasin-nanpa large, with its word and code point.

usage: glyph-sheet.py SOURCE.strokes FONT.otf OUT.png [WORD ...]

The grey square is the em (1000 units), its cross the midlines; the faint inner square is
the common box of the ideographs (125..875), so that centring and size can be judged.
With words given, only those glyphs are drawn.
"""
import sys

from PIL import Image, ImageDraw, ImageFont

LABEL = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
EM = 120  # pixels per em on the sheet


def entries(source):
    with open(source, encoding="utf-8") as f:
        for raw in f:
            fields = raw.split("#", 1)[0].split()
            if fields and fields[0] == "glyph":
                yield fields[1], int(fields[2], 16)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.split("\n\n")[1])
    source, font_path, out, only = sys.argv[1], sys.argv[2], sys.argv[3], set(sys.argv[4:])
    glyphs = [(w, cp) for w, cp in entries(source) if not only or w in only]
    font = ImageFont.truetype(font_path, EM)
    label = ImageFont.truetype(LABEL, 13)
    cols = 10
    cw, ch = EM + 60, EM + 50
    rows = (len(glyphs) + cols - 1) // cols
    im = Image.new("RGB", (cols * cw, max(1, rows) * ch), "white")
    d = ImageDraw.Draw(im)
    ascent = font.getmetrics()[0]
    for i, (word, cp) in enumerate(glyphs):
        x, y = (i % cols) * cw, (i // cols) * ch
        ox, oy = x + 30, y + 22  # top-left of the em square
        d.text((x + 4, y + 3), f"{word} {cp:X}", font=label, fill=(90, 90, 90))
        d.rectangle((ox, oy, ox + EM, oy + EM), outline=(200, 200, 200))
        m = EM // 8
        d.rectangle((ox + m, oy + m, ox + EM - m, oy + EM - m), outline=(235, 235, 235))
        d.line((ox, oy + EM // 2, ox + EM, oy + EM // 2), fill=(230, 230, 230))
        d.line((ox + EM // 2, oy, ox + EM // 2, oy + EM), fill=(230, 230, 230))
        # PIL draws from the top of the ascent; the font's ascent is the top of the em.
        gx = ox + (EM if cp == 0xF1992 else 0)
        d.text((gx, oy + EM - ascent + EM * 0), chr(cp), font=font, fill="black")
    im.save(out)


if __name__ == "__main__":
    main()
