#!/usr/bin/env python3
"""velomarin-typeset's SVG against its PNG of the same text and options.

usage: typeset-svg.py TYPESETTER

For each case: the SVG parses as XML and is as large as the PNG; every glyph it places
has its outline's box within a pixel of that glyph's ink in the PNG, and no ink of the
PNG lies outside the glyphs; rendered back with rsvg-convert, it matches the PNG within
the tolerance below (anti-aliasing differs between renderers, a misplaced glyph does not
pass).
"""
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

from PIL import Image

SVG = "{http://www.w3.org/2000/svg}"
XLINK = "{http://www.w3.org/1999/xlink}"

# Of 255 per channel: the mean difference, the share of pixels further apart than
# FAR, and the largest difference of any pixel.
MEAN_LIMIT = 3.0
FAR = 32
FAR_SHARE_LIMIT = 0.05
MAX_LIMIT = 160

CASES = [
    ("lines", ["--size", "40", "--align", "center"], "toki pona. mi moku\nsina lape\n", "RGB"),
    ("dark", ["--fg", "#e6e6e6", "--bg", "#1e1f22"], "kijetesantakalu li pona", "RGB"),
    ("cartouche", ["--size", "40"], "jan [sona pona] li toki", "RGB"),
    ("transparent", ["--transparent", "--fg", "#2060c0", "--size", "60"], "sike ala", "A"),
]


def cubic_extent(p0, p1, p2, p3):
    points = []
    for i in range(33):
        t = i / 32
        u = 1 - t
        points.append(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3)
    return min(points), max(points)


def path_box(d):
    """The outline's box: its points, and its cubics' extremes."""
    xs, ys = [], []
    current = (0.0, 0.0)
    for command, numbers in re.findall(r"([MLCZ])([^MLCZ]*)", d):
        values = [float(v) for v in numbers.split()]
        if command in "ML":
            current = (values[0], values[1])
            xs.append(current[0])
            ys.append(current[1])
        elif command == "C":
            x0, x1 = cubic_extent(current[0], values[0], values[2], values[4])
            y0, y1 = cubic_extent(current[1], values[1], values[3], values[5])
            xs += [x0, x1]
            ys += [y0, y1]
            current = (values[4], values[5])
    return min(xs), min(ys), max(xs), max(ys)


def ink_mask(image, mode):
    if mode == "A":
        alpha = image.getchannel("A")
        return lambda x, y: alpha.getpixel((x, y)) != 0
    rgb = image.convert("RGB")
    paper = rgb.getpixel((0, 0))
    return lambda x, y: rgb.getpixel((x, y)) != paper


def check_case(typesetter, folder, name, options, text, mode):
    png_path, svg_path, back_path = folder / f"{name}.png", folder / f"{name}.svg", folder / f"{name}-back.png"
    for path in (png_path, svg_path):
        subprocess.run([typesetter, *options, "-o", str(path), "-"], input=text.encode(), check=True)
    png = Image.open(png_path)
    root = ET.parse(svg_path).getroot()
    assert root.tag == SVG + "svg", root.tag
    assert (int(root.get("width")), int(root.get("height"))) == png.size, (root.get("width"), png.size)

    paths = {p.get("id"): path_box(p.get("d")) for p in root.iter(SVG + "path")}
    inked = ink_mask(png, mode)
    width, height = png.size
    covered = set()
    uses = list(root.iter(SVG + "use"))
    assert uses, "the SVG places glyphs"
    for use in uses:
        left, top, right, bottom = paths[use.get(XLINK + "href")[1:]]
        x, y = float(use.get("x")), float(use.get("y"))
        box = (left + x, top + y, right + x, bottom + y)
        window = [(px, py) for py in range(max(0, int(box[1]) - 2), min(height, int(box[3]) + 3))
                  for px in range(max(0, int(box[0]) - 2), min(width, int(box[2]) + 3))]
        ink = [p for p in window if inked(*p)]
        assert ink, f"{name}: no ink where the SVG puts a glyph at {box}"
        covered.update(ink)
        ink_box = (min(p[0] for p in ink), min(p[1] for p in ink), max(p[0] for p in ink) + 1,
                   max(p[1] for p in ink) + 1)
        for svg_edge, png_edge in zip(box, ink_box):
            assert abs(svg_edge - png_edge) <= 1.0, f"{name}: glyph at {box}, its ink at {ink_box}"
    stray = [(x, y) for y in range(height) for x in range(width) if inked(x, y) and (x, y) not in covered]
    assert not stray, f"{name}: ink the SVG has no glyph for, first at {stray[0]}"

    subprocess.run(["rsvg-convert", "-o", str(back_path), str(svg_path)], check=True)
    back = Image.open(back_path)
    assert back.size == png.size, (back.size, png.size)
    if mode == "A":
        ours, theirs = [png.getchannel("A")], [back.convert("RGBA").getchannel("A")]
    else:
        ours, theirs = png.convert("RGB").split(), back.convert("RGB").split()
    differences = [abs(a - b) for o, t in zip(ours, theirs) for a, b in zip(o.getdata(), t.getdata())]
    mean = sum(differences) / len(differences)
    far = sum(d > FAR for d in differences) / len(differences)
    largest = max(differences)
    print(f"{name}: {png.size[0]} x {png.size[1]}, {len(uses)} glyphs; rendered back: mean difference "
          f"{mean:.2f}, {100 * far:.1f} % of values beyond {FAR}, largest {largest}")
    assert mean <= MEAN_LIMIT and far <= FAR_SHARE_LIMIT and largest <= MAX_LIMIT, name
    return root


def main():
    typesetter = sys.argv[1]
    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch)
        for case in CASES:
            root = check_case(typesetter, folder, *case)
            if case[0] == "dark":
                rect = root.find(SVG + "rect")
                group = root.find(SVG + "g")
                assert rect.get("fill") == "#1e1f22" and group.get("fill") == "#e6e6e6", "the colours asked for"
            if case[0] == "transparent":
                assert root.find(SVG + "rect") is None, "no background"
    print(f"{len(CASES)} passed, 0 failed")


if __name__ == "__main__":
    main()
