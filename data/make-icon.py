#!/usr/bin/python3
"""Draw the program's icon from the glyph font: the glyph "sitelen" (writing, U+F1960)
in dark ink on a light rounded square, as an SVG and as PNGs of the given sizes.

usage: make-icon.py FONT.otf OUT_DIR SIZE [SIZE ...]

Writes OUT_DIR/scalable/velomarin.svg and OUT_DIR/SIZExSIZE/velomarin.png, the layout of
the hicolor icon theme below its apps folders. The PNGs are rendered from the SVG by
rsvg-convert, so every size shows the same drawing.
"""
import os
import subprocess
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

GLYPH = 0xF1960
CANVAS = 512
# The glyph's ink box, centred, takes this share of the square; the rest is paper.
INK_SHARE = 0.72
CORNER = 96
PAPER = "#f4efe1"
EDGE = "#b9ad8c"
INK = "#1d1d1b"


def glyph_path(font_path):
    font = TTFont(font_path)
    glyphs = font.getGlyphSet()
    glyph = glyphs[font.getBestCmap()[GLYPH]]
    bounds = BoundsPen(glyphs)
    glyph.draw(bounds)
    x0, y0, x1, y1 = bounds.bounds
    scale = CANVAS * INK_SHARE / max(x1 - x0, y1 - y0)
    # Font units run upward, SVG's downward: flip, then centre the ink box.
    dx = CANVAS / 2 - scale * (x0 + x1) / 2
    dy = CANVAS / 2 + scale * (y0 + y1) / 2
    pen = SVGPathPen(glyphs, ntos=lambda n: ("%.2f" % n).rstrip("0").rstrip("."))
    glyph.draw(TransformPen(pen, (scale, 0, 0, -scale, dx, dy)))
    return pen.getCommands()


def svg(path):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{CANVAS}" height="{CANVAS}" '
            f'viewBox="0 0 {CANVAS} {CANVAS}">\n'
            f'  <rect x="8" y="8" width="{CANVAS - 16}" height="{CANVAS - 16}" rx="{CORNER}" '
            f'fill="{PAPER}" stroke="{EDGE}" stroke-width="8"/>\n'
            f'  <path fill="{INK}" d="{path}"/>\n'
            '</svg>\n')


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.split("\n\n")[1])
    font_path, out = sys.argv[1], sys.argv[2]
    sizes = [int(s) for s in sys.argv[3:]]
    scalable = os.path.join(out, "scalable")
    os.makedirs(scalable, exist_ok=True)
    svg_file = os.path.join(scalable, "velomarin.svg")
    with open(svg_file, "w", encoding="ascii") as f:
        f.write(svg(glyph_path(font_path)))
    for size in sizes:
        folder = os.path.join(out, "%dx%d" % (size, size))
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size), "--format", "png",
                        "--output", os.path.join(folder, "velomarin.png"), svg_file], check=True)


if __name__ == "__main__":
    main()
