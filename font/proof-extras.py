#!/usr/bin/python3
"""Proof the forms of extras.strokes in a built nasin-nanpa: a sheet of every glyph
large with its name, code point and advance, and a sheet of runs set at their advances
(long pi, long glyphs, the cartouche beside them) so that joins can be judged; then check
the joins themselves and exit non-zero when a piece and the extension it meets disagree.

usage: proof-extras.py EXTRAS.strokes FONT.otf OUTDIR

Glyphs are drawn by name from the font's outlines, so forms that only the layout
reaches (CODEPOINT -) are proofed too; no layout is applied.
"""
import os
import sys

from fontTools.pens.basePen import BasePen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont
from PIL import Image, ImageChops, ImageDraw, ImageFont

LABEL = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


class PolygonPen(BasePen):
    """Flattens a glyph's contours into point lists."""

    def __init__(self, glyphset):
        super().__init__(glyphset)
        self.contours, self.current = [], []

    def _moveTo(self, p):
        self.current = [p]

    def _lineTo(self, p):
        self.current.append(p)

    def _curveToOne(self, p1, p2, p3):
        p0 = self.current[-1]
        for i in range(1, 17):
            t = i / 16
            u = 1 - t
            self.current.append((u**3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t**3 * p3[0],
                                 u**3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t**3 * p3[1]))

    def _closePath(self):
        self.contours.append(self.current)
        self.current = []

    _endPath = _closePath


class Font:
    def __init__(self, path):
        self.tt = TTFont(path)
        self.glyphs = self.tt.getGlyphSet()
        self.cmap = self.tt.getBestCmap()
        self.hmtx = self.tt["hmtx"]

    def name(self, word, codepoint):
        return self.cmap[codepoint] if codepoint is not None else "tp." + word

    def advance(self, name):
        return self.hmtx[name][0]

    def bounds(self, name):
        pen = BoundsPen(self.glyphs)
        self.glyphs[name].draw(pen)
        return pen.bounds

    def draw(self, image, name, x, baseline, scale):
        """Ink the glyph with its origin at pixel (x, baseline); even-odd, as the
        compiler leaves no overlaps."""
        pen = PolygonPen(self.glyphs)
        self.glyphs[name].draw(pen)
        mask = Image.new("1", image.size, 0)
        for contour in pen.contours:
            if len(contour) < 3:
                continue
            layer = Image.new("1", image.size, 0)
            ImageDraw.Draw(layer).polygon([(x + px * scale, baseline - py * scale) for px, py in contour], fill=1)
            mask = ImageChops.logical_xor(mask, layer)
        image.paste((0, 0, 0), (0, 0), mask)


def entries(source):
    with open(source, encoding="utf-8") as f:
        for raw in f:
            fields = raw.split("#", 1)[0].split()
            if fields and fields[0] == "glyph":
                yield fields[1], None if fields[2] == "-" else int(fields[2], 16)


def glyph_sheet(font, glyphs, out):
    em, cols = 150, 8
    cw, ch = em * 3 // 2 + 40, em + 60
    label = ImageFont.truetype(LABEL, 13)
    im = Image.new("RGB", (cols * cw, ((len(glyphs) + cols - 1) // cols) * ch), "white")
    d = ImageDraw.Draw(im)
    scale = em / 1000
    for i, (word, cp) in enumerate(glyphs):
        name = font.name(word, cp)
        adv = font.advance(name)
        x, y = (i % cols) * cw, (i // cols) * ch
        # A zero-advance glyph inks the cell before its origin: show that cell.
        ox = x + 20 + (em if adv == 0 else 0)
        oy = y + 40
        d.text((x + 4, y + 3), f"{word} {'-' if cp is None else f'{cp:X}'} adv {adv}", font=label, fill=(60, 60, 60))
        cell = (ox - em, ox) if adv == 0 else (ox, ox + max(adv, 1) * scale)
        d.rectangle((cell[0], oy, cell[1], oy + em), outline=(190, 190, 190))
        d.rectangle((cell[0], oy + em * 0.11, cell[1], oy + em * 0.89), outline=(235, 235, 235))
        d.line((cell[0], oy + em // 2, cell[1], oy + em // 2), fill=(230, 230, 230))
        d.line((ox, oy - 6, ox, oy + em + 6), fill=(255, 120, 120))
        font.draw(im, name, ox, oy + em, scale)
    im.save(out)


# Runs set at their advances, as the layout will place them.
RUNS = [
    ("long pi: pi, two glyphs", ["tp.longpi.pi", "tp.jan", "tp.longpi.ext", "tp.pona", "tp.longpi.ext.last"]),
    ("long pi: standalone start, glyph", ["tp.longpi.start", "tp.toki"]),
    ("long glyph", ["tp.long.start", "tp.sona", "tp.long.ext", "tp.pona", "tp.long.ext", "tp.long.end"]),
    ("reverse long glyph", ["tp.revlong.start", "tp.sona", "tp.revlong.ext", "tp.pona", "tp.revlong.ext", "tp.revlong.end"]),
    ("lon running its own stroke", ["tp.lon.long", "tp.long.start.joined", "tp.sona", "tp.long.ext.run", "tp.pona",
                                    "tp.long.ext.last", "tp.long.end.joined"]),
    ("tawa, kama, powe running theirs", ["tp.tawa.long", "tp.jan", "tp.long.ext.last", "tp.kama.long", "tp.jan",
                                         "tp.long.ext.last", "tp.powe.long", "tp.jan", "tp.long.ext.last"]),
    ("la running its bracket over", ["tp.la.revlong", "tp.revlong.start.joined", "tp.sona", "tp.revlong.ext.run",
                                     "tp.pona", "tp.revlong.ext.last", "tp.revlong.end.joined"]),
    ("cartouche for comparison", ["tp.cartoucheStart", "tp.sona", "tp.cartoucheExtension", "tp.pona",
                                  "tp.cartoucheExtension", "tp.cartoucheEnd"]),
    ("joiners standalone", ["tp.jan", "tp.joiner.stack", "tp.pona", "tp.joiner.scale", "tp.toki"]),
    ("quote, stop, space", ["tp.quote.open", "tp.toki", "tp.quote.close", "tp.stop", "ideographicspace", "tp.ni.right", "arrowright"]),
    ("ni and the arrows", ["tp.ni", "tp.ni.up", "tp.ni.left", "tp.ni.right", "tp.ni.upleft", "tp.ni.upright",
                           "tp.ni.downleft", "tp.ni.downright"]),
]


def run_sheet(font, out):
    em = 100
    scale = em / 1000
    label = ImageFont.truetype(LABEL, 13)
    im = Image.new("RGB", (1100, len(RUNS) * (em + 50)), "white")
    d = ImageDraw.Draw(im)
    for row, (title, names) in enumerate(RUNS):
        y = row * (em + 50)
        d.text((8, y + 4), title, font=label, fill=(60, 60, 60))
        x, top = 20.0, y + 28
        d.rectangle((20, top, 1080, top + em), outline=(235, 235, 235))
        for name in names:
            font.draw(im, name, x, top + em, scale)
            x += font.advance(name) * scale
    im.save(out)


# How far a bar that meets a neighbour's bar runs on beyond the cell edge, under the
# neighbour's: the same as build-font.py's BAR_OVERLAP for the framed forms.
OVERLAP = 40
# The pieces whose bar runs on into the next cell (start) or back into the cell before (end);
# the glyphs that run their own stroke (WORD.long, WORD.revlong) are starts too.
STARTS = ("tp.longpi.pi", "tp.long.start", "tp.revlong.start")
ENDS = ("tp.long.end", "tp.revlong.end")


def running_forms(font):
    """(form, the extension it meets) for each glyph that runs its own stroke."""
    return [(n, "tp.long.ext.run" if n.endswith(".long") else "tp.revlong.ext.run")
            for n in font.tt.getGlyphOrder() if n.endswith((".long", ".revlong")) and n.count(".") == 2]


def check_joins(font):
    """The bars that meet on a cell edge must have the same bottom and top there, and
    each must run on exactly OVERLAP beyond that edge, under its neighbour; no other ink
    leaves a glyph's cell."""
    faults = []

    pairs = [("tp.longpi.pi", "tp.longpi.ext"), ("tp.longpi.pi", "tp.longpi.ext.last"),
             ("tp.long.start", "tp.long.ext"), ("tp.long.end", "tp.long.ext"),
             ("tp.revlong.start", "tp.revlong.ext"), ("tp.revlong.end", "tp.revlong.ext"),
             ("tp.long.start", "tp.longpi.ext"), ("tp.long.start", "tp.long.ext.run"),
             ("tp.revlong.start", "tp.revlong.ext.run")] + running_forms(font)
    for piece, ext in pairs:
        eb = font.bounds(ext)
        # The bar's height band: an extension is nothing but its bar.
        band = (eb[1], eb[3])
        bar = bar_band(font, piece, band)
        if bar != band:
            faults.append(f"{piece} meets {ext} at y {bar}, the extension spans y {band}")
    for name in STARTS + ENDS + tuple(form for form, _ in running_forms(font)):
        b, adv = font.bounds(name), font.advance(name)
        # The joining side runs on by the overlap; the run's outer side stays in the cell.
        left, right = (-OVERLAP, adv) if name in ENDS else (0, adv + OVERLAP)
        joining = b[0] if name in ENDS else b[2]
        if b[0] < left or b[2] > right or joining != (left if name in ENDS else right):
            faults.append(f"{name}: ink over x {b[0]}..{b[2]}; it must stay within {left}..{right} "
                          f"and its bar reach x {left if name in ENDS else right}")
    for name in ("tp.longpi.ext", "tp.longpi.ext.last", "tp.long.ext", "tp.revlong.ext", "tp.long.ext.run",
                 "tp.long.ext.last", "tp.revlong.ext.run", "tp.revlong.ext.last"):
        b = font.bounds(name)
        # Both ends overlap their neighbours, but for the last extension's round end,
        # which stops under its glyph.
        right_ok = b[2] < 0 if name.endswith(".last") else b[2] == OVERLAP
        if font.advance(name) != 0 or b[0] != -1000 - OVERLAP or not right_ok:
            faults.append(f"{name} must have advance 0 and ink over the cell before its origin, "
                          f"{OVERLAP} beyond its edges: x {b[0]}..{b[2]}")
    faults += check_framed(font)
    return faults


def check_framed(font):
    """Every framed form's bars, at the heights of U+F1992's, reach exactly OVERLAP
    beyond both edges of its cell, and nothing else of it does."""
    faults = []
    eb = font.bounds("tp.cartoucheExtension")
    framed = [n for n in font.tt.getGlyphOrder() if n.endswith(".cartouche")]
    if not framed:
        faults.append("no framed forms")
    for name in framed:
        adv, b = font.advance(name), font.bounds(name)
        want = (-OVERLAP, eb[1], adv + OVERLAP, eb[3])
        if b is None or (b[0], b[2]) != (want[0], want[2]) or b[1] < want[1] or b[3] > want[3]:
            faults.append(f"{name}: ink box {b}, its bars should span x {want[0]}..{want[2]}")
            continue
        for y in (eb[1] + 1, eb[3] - 1):
            xs = ink_xs(font, name, y)
            if not xs or xs[0] != -OVERLAP or xs[-1] != adv + OVERLAP:
                faults.append(f"{name}: the bar at y {y} does not span x {want[0]}..{want[2]}")
    return faults


def ink_xs(font, name, y):
    """The x of every contour edge that crosses the line y, sorted."""
    pen = PolygonPen(font.glyphs)
    font.glyphs[name].draw(pen)
    xs = []
    for contour in pen.contours:
        for (x0, y0), (x1, y1) in zip(contour, contour[1:] + contour[:1]):
            if (y0 <= y) != (y1 <= y):
                xs.append(round(x0 + (y - y0) * (x1 - x0) / (y1 - y0), 3))
    return sorted(xs)


def bar_band(font, name, band):
    """The vertical extent of the ink of `name` where it meets an extension: OVERLAP
    beyond its cell's edge, at x = advance + OVERLAP (start pieces) or x = -OVERLAP (end
    pieces)."""
    pen = PolygonPen(font.glyphs)
    font.glyphs[name].draw(pen)
    adv = font.advance(name)
    for x in (adv + OVERLAP, -OVERLAP):
        ys = [p[1] for c in pen.contours for p in c if abs(p[0] - x) < 0.5]
        if ys:
            return (min(ys), max(ys))
    return None


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.split("\n\n")[1])
    source, font_path, outdir = sys.argv[1:]
    font = Font(font_path)
    os.makedirs(outdir, exist_ok=True)
    glyph_sheet(font, list(entries(source)), os.path.join(outdir, "extras-glyphs.png"))
    run_sheet(font, os.path.join(outdir, "extras-runs.png"))
    faults = check_joins(font)
    for fault in faults:
        print(f"proof-extras.py: {fault}", file=sys.stderr)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
