#!/usr/bin/python3
"""Proof sheet of nasin-nanpa's Latin alphabet: every glyph large, then sample lines.

usage: proof-latin.py SOURCE.strokes FONT.otf OUT.png [WORD ...]

Each glyph stands in its advance box (grey) with the guide lines of its vertical
metrics: descender, baseline, x-height, cap height, ascender (faint blue), and the em's
top and bottom. Below the grid, sample lines are set with the font at two sizes; when
FONT also has the ideographs, a line mixes them with Latin. With words given, only those
glyphs are drawn.
"""
import sys

from PIL import Image, ImageDraw, ImageFont

LABEL = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
EM = 160  # pixels per em in the grid
GUIDES = (50, 200, 560, 760, 800)  # descender, baseline, x-height, cap height, ascender
SAMPLES = (
    "The quick brown fox jumps over the lazy dog 0123456789 toki pona!",
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG? I l 1 | O 0 o",
    "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
    "Illinois 1011 lilo; minimum, Wavy Avatar, (ok) [a-z] {x=y}",
)
IDEOGRAPHS = "mi \U000F1934 toki \U000F196C pona \U000F1954: \U000F1911\U000F1927\U000F1936 Jan Sonja 2026!"


def entries(source):
    with open(source, encoding="utf-8") as f:
        for raw in f:
            fields = raw.split("#", 1)[0].split()
            if fields and fields[0] == "glyph":
                advance = int(fields[4]) if len(fields) >= 5 else 1000
                yield fields[1], int(fields[2], 16), advance


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.split("\n\n")[1])
    source, font_path, out, only = sys.argv[1], sys.argv[2], sys.argv[3], set(sys.argv[4:])
    glyphs = [g for g in entries(source) if not only or g[0] in only]
    font = ImageFont.truetype(font_path, EM)
    label = ImageFont.truetype(LABEL, 13)
    cols = 10
    cw, ch = EM + 30, EM + 40
    rows = (len(glyphs) + cols - 1) // cols
    sample_sizes = (56, 28)
    sample_h = sum(int(s * 1.1) for s in sample_sizes) * len(SAMPLES) + 2 * 90 + 40
    width = max(cols * cw, 2000)
    im = Image.new("RGB", (width, max(1, rows) * ch + sample_h), "white")
    d = ImageDraw.Draw(im)
    ascent = font.getmetrics()[0]
    for i, (word, cp, advance) in enumerate(glyphs):
        x, y = (i % cols) * cw, (i // cols) * ch
        ox, oy = x + 10, y + 22  # left of the advance box, top of the em
        w = advance * EM // 1000
        d.text((x + 4, y + 3), f"{word} {cp:X}", font=label, fill=(90, 90, 90))
        d.rectangle((ox, oy, ox + w, oy + EM), outline=(200, 200, 200))
        for g in GUIDES:
            gy = oy + EM - g * EM // 1000
            d.line((ox - 6, gy, ox + w + 6, gy), fill=(205, 220, 245))
        # PIL draws from the top of the ascent; the font's ascent is the top of the em.
        d.text((ox, oy + EM - ascent), chr(cp), font=font, fill="black")
    y = rows * ch + 20
    for size in sample_sizes:
        sample = ImageFont.truetype(font_path, size)
        for line in SAMPLES:
            d.text((10, y), line, font=sample, fill="black")
            y += int(size * 1.1)
    mixed = ImageFont.truetype(font_path, 80)
    if mixed.getmask("\U000F1934").getbbox():
        # the em's midline, on which the ideographs are centred, and the Latin baseline
        for level, colour in ((500, (235, 200, 200)), (200, (205, 220, 245))):
            gy = y + 10 + 80 - level * 80 // 1000
            d.line((10, gy, width - 10, gy), fill=colour)
        d.text((10, y + 10), IDEOGRAPHS, font=mixed, fill="black")
    im.save(out)


if __name__ == "__main__":
    main()
