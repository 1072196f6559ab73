#!/usr/bin/python3
"""Compile the stroke skeletons of nasin-nanpa into an OpenType (CFF) font.

usage: build-font.py [--keys KEYS.tsv] [--family NAME [--weight WEIGHT] [--redraw FILE.strokes ...]]
                    SOURCE.strokes [SOURCE.strokes ...] OUT.otf [OUT.fea]

With --keys, the keyboard's data file (words/keys.tsv): every key's word must be a glyph
drawn at the key's code point, or the build fails. With --family, one of the families
installed for other programs (families.py: latin, ucsur) instead of nasin-nanpa, with
--weight one of its weights (Light, Regular, Bold) and --redraw the family's own drawings
of some glyphs (families.strokes, ucsur.strokes). Given a second output name ending in
.fea, it also writes the layout's feature text there, for reading.

The stroke format (one statement a line: stroke, glyph, line, loop, curve, closedcurve,
circle, ellipse, arc, earc, dot, fill, end) is described in docs/font.md; the generated
forms and the layout, GSUB, GPOS and GDEF, come from layout.py beside this file. The same
source always gives the same bytes.
"""
import math
import os
import sys
import tempfile

import fontforge
import pyclipper
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.otlLib.maxContextCalc import maxCtxFont
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

import families
import layout

FAMILY = "nasin-nanpa"
VERSION = "Version 1.0; velomarin"
LICENCE = ("Copyright (c) 2026 the Velomarin developers. Licensed under the MIT License: "
           "permission is granted, free of charge, to use, copy, modify and distribute this "
           "font, provided this notice is kept. The font is provided as is, without warranty.")
LICENCE_URL = "https://opensource.org/license/mit"
DESIGNER = "The Velomarin developers"
# The OS/2 vendor ID: our own four letters, not a tool's default.
VENDOR = "VLMR"
# head.created and head.modified: fixed, so the build is reproducible (2026-01-01).
TIMESTAMP = 3850070400
DEFAULT_STROKE = 80


class SourceError(Exception):
    pass


def numbers(fields, lineno, count=None, multiple=None, minimum=0):
    try:
        values = [float(v) for v in fields]
    except ValueError:
        raise SourceError(f"line {lineno}: expected numbers, got {' '.join(fields)!r}")
    if count is not None and len(values) not in (count if isinstance(count, tuple) else (count,)):
        raise SourceError(f"line {lineno}: expected {count} numbers, got {len(values)}")
    if multiple and (len(values) % multiple or len(values) < minimum):
        raise SourceError(f"line {lineno}: bad number of coordinates ({len(values)})")
    return values


def arc_points(cx, cy, rx, ry, a0, a1):
    """Cubic Bézier segments for an elliptic arc, at most 90 degrees each."""
    steps = max(1, math.ceil(abs(a1 - a0) / 90.0 - 1e-9))
    delta = math.radians(a1 - a0) / steps
    k = 4.0 / 3.0 * math.tan(delta / 4.0)
    t = math.radians(a0)
    points = [(cx + rx * math.cos(t), cy + ry * math.sin(t))]
    for _ in range(steps):
        t1 = t + delta
        p0 = (cx + rx * math.cos(t), cy + ry * math.sin(t))
        p3 = (cx + rx * math.cos(t1), cy + ry * math.sin(t1))
        c1 = (p0[0] - k * rx * math.sin(t), p0[1] + k * ry * math.cos(t))
        c2 = (p3[0] + k * rx * math.sin(t1), p3[1] - k * ry * math.cos(t1))
        points += [c1, c2, p3]
        t = t1
    return points


def bezier_contour(points, closed):
    c = fontforge.contour()
    c.moveTo(*points[0])
    for i in range(1, len(points), 3):
        c.cubicTo(points[i], points[i + 1], points[i + 2])
    if closed:
        c.closed = True
    return c


def polygon_contour(points, closed):
    c = fontforge.contour()
    c.moveTo(*points[0])
    for p in points[1:]:
        c.lineTo(*p)
    if closed:
        c.closed = True
    return c


def pairs(values):
    return [(values[i], values[i + 1]) for i in range(0, len(values), 2)]


class Glyph:
    def __init__(self, word, codepoint, advance, stroke, lineno):
        self.word, self.codepoint, self.advance = word, codepoint, advance
        self.stroke, self.lineno = stroke, lineno
        self.strokes = []  # contours drawn with the pen
        self.fills = []    # contours that are ink as they stand
        self.dots = []     # (cx, cy, r): filled discs, which stay round when a form is scaled
        self.small = None  # why the glyph is small by design, if it is
        # For a scaled form: the glyph whose counters it must keep, and the contours it
        # adds to them (a frame's bars).
        self.like, self.extra_contours = None, 0

    def add(self, op, fields, lineno):
        if op == "line":
            v = numbers(fields, lineno, multiple=2, minimum=4)
            self.strokes.append(polygon_contour(pairs(v), False))
        elif op == "loop":
            v = numbers(fields, lineno, multiple=2, minimum=6)
            self.strokes.append(polygon_contour(pairs(v), True))
        elif op in ("curve", "closedcurve"):
            v = numbers(fields, lineno)
            if len(v) < 8 or (len(v) - 2) % 6:
                raise SourceError(f"line {lineno}: a curve takes a start point and 3 points a segment")
            self.strokes.append(bezier_contour(pairs(v), op == "closedcurve"))
        elif op == "circle":
            cx, cy, r = numbers(fields, lineno, 3)
            self.strokes.append(bezier_contour(arc_points(cx, cy, r, r, 0, 360), True))
        elif op == "ellipse":
            cx, cy, rx, ry = numbers(fields, lineno, 4)
            self.strokes.append(bezier_contour(arc_points(cx, cy, rx, ry, 0, 360), True))
        elif op == "arc":
            cx, cy, r, a0, a1 = numbers(fields, lineno, 5)
            self.strokes.append(bezier_contour(arc_points(cx, cy, r, r, a0, a1), False))
        elif op == "earc":
            cx, cy, rx, ry, a0, a1 = numbers(fields, lineno, 6)
            self.strokes.append(bezier_contour(arc_points(cx, cy, rx, ry, a0, a1), False))
        elif op == "dot":
            v = numbers(fields, lineno, (2, 3))
            self.dots.append((v[0], v[1], v[2] if len(v) == 3 else 0.75 * self.stroke))
        elif op == "fill":
            v = numbers(fields, lineno, multiple=2, minimum=6)
            self.fills.append(polygon_contour(pairs(v), True))
        elif op == "small":
            if not fields:
                raise SourceError(f"line {lineno}: 'small' needs its reason")
            self.small = " ".join(fields)
        else:
            raise SourceError(f"line {lineno}: unknown statement {op!r}")


def parse(path):
    glyphs, current, stroke = [], None, DEFAULT_STROKE
    with open(path, encoding="utf-8") as source:
        for lineno, raw in enumerate(source, 1):
            fields = raw.split("#", 1)[0].split()
            if not fields:
                continue
            op, rest = fields[0], fields[1:]
            if op == "stroke":
                stroke = numbers(rest, lineno, 1)[0]
            elif op == "glyph":
                if current:
                    raise SourceError(f"line {lineno}: glyph {current.word} has no 'end'")
                if len(rest) not in (2, 4) or (len(rest) == 4 and rest[2] != "advance"):
                    raise SourceError(f"line {lineno}: expected 'glyph WORD CODEPOINT [advance A]'")
                advance = int(rest[3]) if len(rest) == 4 else 1000
                codepoint = None if rest[1] == "-" else int(rest[1], 16)
                current = Glyph(rest[0], codepoint, advance, stroke, lineno)
            elif op == "end":
                if not current:
                    raise SourceError(f"line {lineno}: 'end' outside a glyph")
                glyphs.append(current)
                current = None
            elif current is None:
                raise SourceError(f"line {lineno}: {op!r} outside a glyph")
            else:
                current.add(op, rest, lineno)
    if current:
        raise SourceError(f"glyph {current.word} has no 'end'")
    return glyphs


def parse_all(paths):
    glyphs = []
    for path in paths:
        try:
            glyphs += parse(path)
        except SourceError as error:
            raise SourceError(f"{path}: {error}")
    seen, names = {}, {}
    for g in glyphs:
        if g.codepoint is not None and g.codepoint in seen:
            raise SourceError(f"{g.word} and {seen[g.codepoint]} share U+{g.codepoint:X}")
        seen[g.codepoint] = g.word
        name = glyph_name(g)
        if name in names:
            raise SourceError(f"two glyphs are named {name}")
        names[name] = g
    if 0x20 not in seen:
        glyphs.insert(0, Glyph("space", 0x20, 500, DEFAULT_STROKE, 0))
    return glyphs


def derived(source, word, matrix, advance, bars, stroke):
    """A glyph made from another: its skeleton transformed, stroked stroke times as wide."""
    g = Glyph(word, None, advance, source.stroke * stroke, source.lineno)
    a, b, c, d, e, f = matrix
    g.strokes = [contour.dup() for contour in source.strokes]
    g.fills = [contour.dup() for contour in source.fills]
    for contour in g.strokes + g.fills:
        contour.transform(matrix)
    g.dots = [(a * x + c * y + e, b * x + d * y + f, r * stroke) for x, y, r in source.dots]
    if bars:
        # The bars reach BAR_OVERLAP beyond both cell edges: glyphs are rasterised one by
        # one, and bars that merely abut on an edge inside a pixel leave it grey.
        left, right = BAR_REACH
        # A combining form's cell is the 1000 units before its origin.
        span = (advance or 1000) + left + right
        g.fills += [bar.dup().transform((span / 1000, 0, 0, 1, advance + right, 0)) for bar in CARTOUCHE_BARS]
    # A scaled form, or the framed form of one, keeps the counters of the glyph it is made of.
    scaled = (a, b, c, d) != (1, 0, 0, 1)
    if scaled or source.like is not None:
        g.like = source if scaled else source.like
        g.extra_contours = source.extra_contours + (len(CARTOUCHE_BARS) if bars else 0)
    return g


CARTOUCHE_BARS = []  # the fills of U+F1992, the bars over the 1000 units before the origin
# How far a bar that meets a neighbour's bar runs on under it: one pixel at 25 pixels per
# em, so one of the two always covers the pixel the edge falls in. extras.strokes draws
# its joining bars with the same overlap.
BAR_OVERLAP = 40
# How far a bar runs on beyond the left and the right edge of its cell: BAR_OVERLAP in
# nasin-nanpa; in the installed families far enough to bridge letter spacing (reach_on).
BAR_REACH = [BAR_OVERLAP, BAR_OVERLAP]


def reach_on(glyphs, reach):
    """Bars that run on beyond an edge of their cell run on reach units there, on both
    sides: programs add letter spacing between glyphs (Pango half before a glyph, half
    after it), and a frame or a long stroke must bridge it from either neighbour. A
    combining piece's cell is the 1000 units before its origin."""
    BAR_REACH[:] = [reach, reach]
    for g in glyphs:
        left = -1000 if g.advance == 0 else 0
        for i, fill in enumerate(g.fills):
            x0, y0, x1, y1 = fill.boundingBox()
            moved = False
            if g.advance - 0.5 <= x1 <= g.advance + BAR_OVERLAP + 0.5:
                x1, moved = g.advance + reach, True
            if left - BAR_OVERLAP - 0.5 <= x0 <= left + 0.5:
                x0, moved = left - reach, True
            if not moved:
                continue
            g.fills[i] = polygon_contour([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], True)
            if g.codepoint is not None and glyph_name(g) not in families.REDRAWN:
                raise SourceError(f"{glyph_name(g)} runs its bar on in the families but is not in REDRAWN")


def glyph_name(g):
    # Word names such as "a" or "e" would read as Latin letters to PostScript tools.
    if g.codepoint is None or 0xF1900 <= g.codepoint <= 0xF19FF:
        return "tp." + "".join(ch if ch.isalnum() or ch == "." else "_" for ch in g.word)
    return g.word


def build(glyphs, out, fea_out=None, family=None):
    font = fontforge.font()
    font.encoding = "UnicodeFull"
    # The em stays 1000; the line's ascender and descender are set in the tables below
    # (in fontforge, ascent plus descent would redefine the em).
    font.em = 1000
    font.fontname = font.familyname = font.fullname = FAMILY
    font.weight = "Regular"
    font.version = "1.0"
    font.copyright = LICENCE

    contours = {}
    for g in glyphs:
        char = font.createChar(-1 if g.codepoint is None else g.codepoint, glyph_name(g))
        draw(char, g)
        if g.like is not None:
            keep_counters(char, g, contours[id(g.like)] + g.extra_contours)
        contours[id(g)] = len(char.foreground)
        char.width = g.advance
    # fontforge picks the format by the file name's extension, so it writes to a name of
    # its own; the fixed tables then go to the path asked for.
    if family:
        # Stem hints for small sizes, in the families alone: the window draws with
        # nasin-nanpa as it is, and its pictures must not move by a pixel.
        font.selection.all()
        fontforge_complains(font.autoHint)
    with tempfile.TemporaryDirectory() as scratch:
        generated = os.path.join(scratch, "generated.otf")
        font.generate(generated, flags=("opentype", "no-FFTM-table", "omit-instructions"))
        font.close()
        features = family.features(glyphs, glyph_name) if family else layout.features(glyphs, glyph_name)
        fix_tables(generated, out, features, fea_out, family)


def draw(char, g, weight=1.0):
    """The glyph's outline: its strokes expanded (at weight times their width, dots as
    much smaller), its fills, overlaps removed, simplified and rounded.

    fontforge's stroker and overlap removal make the outlines the program's pictures were
    drawn with, and are kept wherever they are right. But on some curves (joined forms
    squeezed into a third or a half of a cell above all) they fail, now reporting internal
    errors, now silently making a spline that flies off. So every glyph is also drawn by
    Clipper (the polygon library under fontTools' booleanOperations), and where the two
    differ by more than AGREE of the ink or in the ink's box, Clipper's outline is taken.
    fontforge's messages are caught, not shown: the outline in the font is checked instead."""
    fontforge_complains(lambda: fontforge_outline(char, g, weight))
    clipped = offset_paths(g, weight)
    ours = [flatten(c) for c in char.foreground]
    if differing_share(ours, clipped) > AGREE or box_moved(ours, clipped):
        set_paths(char, clipped)


def fontforge_outline(char, g, weight):
    layer = fontforge.layer()
    # Copies: expanding a stroke changes the contours it holds, and a form may be drawn again.
    for c in g.strokes:
        layer += c.dup()
    if len(layer):
        layer.stroke("circular", g.stroke * weight, "round", "round")
    dots = [bezier_contour(arc_points(x, y, r * weight, r * weight, 0, 360), True) for x, y, r in g.dots]
    for c in [f.dup() for f in g.fills] + dots:
        # Outer contours run clockwise, as the expanded strokes do; a fill drawn the
        # other way would cancel the ink it overlaps.
        if c.isClockwise() == 0:
            c.reverseDirection()
        layer += c
    char.foreground = layer
    char.removeOverlap()
    char.correctDirection()
    char.simplify(0.5)
    char.addExtrema("all")
    char.round()
    char.removeOverlap()
    char.simplify(0.5)
    char.round()


def fontforge_complains(call):
    """Runs call with the process's standard error caught: whether fontforge wrote to it."""
    sys.stderr.flush()
    saved = os.dup(2)
    with tempfile.TemporaryFile() as caught:
        os.dup2(caught.fileno(), 2)
        try:
            call()
        finally:
            os.dup2(saved, 2)
            os.close(saved)
        caught.seek(0)
        return bool(caught.read().strip())


# Clipper works on integers: coordinates are scaled by CLIP_SCALE, and round joins and caps
# keep within CLIP_TOLERANCE font units of the true circle.
CLIP_SCALE, CLIP_TOLERANCE, CURVE_STEPS = 64, 0.2, 24


def flatten(contour):
    """The contour's points along its lines and curves, in font units."""
    points = list(contour)
    out, i = [(points[0].x, points[0].y)], 0
    count = len(points) + (1 if contour.closed else 0)
    while i + 1 < count:
        nxt = points[(i + 1) % len(points)]
        if nxt.on_curve:
            out.append((nxt.x, nxt.y))
            i += 1
            continue
        p0, c1, c2, p3 = points[i % len(points)], nxt, points[(i + 2) % len(points)], points[(i + 3) % len(points)]
        for step in range(1, CURVE_STEPS + 1):
            t = step / CURVE_STEPS
            u = 1 - t
            out.append(tuple(u ** 3 * a + 3 * u * u * t * b + 3 * u * t * t * c + t ** 3 * d
                             for a, b, c, d in ((p0.x, c1.x, c2.x, p3.x), (p0.y, c1.y, c2.y, p3.y))))
        i += 3
    if contour.closed and len(out) > 1 and out[-1] == out[0]:
        out.pop()
    return [(round(x * CLIP_SCALE), round(y * CLIP_SCALE)) for x, y in out]


def offset_paths(g, weight):
    """The glyph's strokes offset by half their width with round joins and caps, and
    united with its fills and dots, all by Clipper: paths in CLIP_SCALE units."""
    offset = pyclipper.PyclipperOffset()
    offset.ArcTolerance = CLIP_TOLERANCE * CLIP_SCALE
    for c in g.strokes:
        offset.AddPath(flatten(c), pyclipper.JT_ROUND, pyclipper.ET_CLOSEDLINE if c.closed else pyclipper.ET_OPENROUND)
    ink = offset.Execute(g.stroke * weight / 2 * CLIP_SCALE) if g.strokes else []
    dots = [bezier_contour(arc_points(x, y, r * weight, r * weight, 0, 360), True) for x, y, r in g.dots]
    shapes = [flatten(c) for c in g.fills + dots]
    paths = [p for p in ink + [p if pyclipper.Orientation(p) else p[::-1] for p in shapes] if len(p) >= 3]
    if not paths:
        return []
    clipper = pyclipper.Pyclipper()
    clipper.AddPaths(paths, pyclipper.PT_SUBJECT, True)
    united = clipper.Execute(pyclipper.CT_UNION, pyclipper.PFT_NONZERO, pyclipper.PFT_NONZERO)
    return [p for p in (pyclipper.CleanPolygon(p, CLIP_SCALE * 0.3) for p in united) if len(p) >= 3]


# The share of the ink where two drawings of a glyph may differ and still be the same
# outline: fontforge's simplified and rounded edges stay within half a unit of Clipper's
# (about 1 % of a stroke 80 units wide), a lost or doubled piece does not.
AGREE = 0.02
# A spline that flies off has little area: the ink's box may grow by no more than this.
BOX_SLACK = 4


def box_moved(a, b):
    def box(paths):
        xs = [x for p in paths for x, _ in p]
        ys = [y for p in paths for _, y in p]
        return (min(xs), min(ys), max(xs), max(ys)) if xs else (0, 0, 0, 0)
    return any(abs(u - v) > BOX_SLACK * CLIP_SCALE for u, v in zip(box(a), box(b)))


def differing_share(a, b):
    def area(paths):
        return abs(sum(pyclipper.Area(p) for p in paths))

    a, b = [p for p in a if len(p) >= 3], [p for p in b if len(p) >= 3]
    if not a and not b:
        return 0.0

    def combine(kind):
        clipper = pyclipper.Pyclipper()
        if a:
            clipper.AddPaths(a, pyclipper.PT_SUBJECT, True)
        if b:
            clipper.AddPaths(b, pyclipper.PT_CLIP, True)
        return clipper.Execute(kind, pyclipper.PFT_NONZERO, pyclipper.PFT_NONZERO)
    total = area(combine(pyclipper.CT_UNION))
    return area(combine(pyclipper.CT_XOR)) / total if total else 0.0


def set_paths(char, paths):
    char.foreground = fontforge.layer()
    pen = char.glyphPen()
    for path in paths:
        # Clipper's outer paths run counter-clockwise; the font's run clockwise.
        path = path[::-1]
        pen.moveTo(*(v / CLIP_SCALE for v in path[0]))
        for point in path[1:]:
            pen.lineTo(*(v / CLIP_SCALE for v in point))
        pen.closePath()
    pen = None
    char.round()


# A scaled form keeps the font's stroke unless its strokes would run together: then the
# first of these fractions of it (for the stroke and the dots) that keeps every counter and
# every separate stroke of the glyph it comes from (as many contours) is taken; where none
# does, the one that keeps the most, the heavier of equals. A form whose ink merely meets a
# frame's bar keeps as many contours at every weight, and so the full stroke.
THINNER = (0.875, 0.75, 0.625, 0.5)


def keep_counters(char, g, wanted):
    best = (len(char.foreground), 1.0)
    if best[0] >= wanted:
        return
    for fraction in THINNER:
        draw(char, g, fraction)
        if len(char.foreground) >= wanted:
            return
        best = max(best, (len(char.foreground), fraction), key=lambda b: (b[0], b[1]))
    draw(char, g, best[1])


def fix_tables(path, out, features, fea_out, family=None):
    font = TTFont(path, recalcTimestamp=False)
    set_cmap(font)
    head = font["head"]
    head.created = head.modified = TIMESTAMP
    head.unitsPerEm = 1000
    hhea = font["hhea"]
    hhea.ascent, hhea.descent, hhea.lineGap = 1000, -386, 0
    os2 = font["OS/2"]
    if os2.version < 4:
        os2.version = 4
    for attr, value in (("ulCodePageRange1", 1), ("ulCodePageRange2", 0), ("sxHeight", 0),
                        ("sCapHeight", 0), ("usDefaultChar", 0), ("usBreakChar", 32),
                        ("usMaxContext", 1)):
        if not hasattr(os2, attr):
            setattr(os2, attr, value)
    os2.usWinAscent, os2.usWinDescent = 1000, 386
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = 1000, 0, 0
    os2.usWeightClass, os2.usWidthClass, os2.fsType = 400, 5, 0
    os2.achVendID = VENDOR
    # REGULAR and USE_TYPO_METRICS: text is laid out by the em (typographic ascender 1000,
    # descender 0), so a glyph sits centred where a control centres its caption.
    os2.fsSelection = 0x40 | 0x80
    name = font["name"]
    name.names = []
    for name_id, text in ((0, LICENCE.split(". Licensed")[0] + "."), (1, FAMILY), (2, "Regular"),
                          (3, f"{FAMILY};1.0"), (4, FAMILY), (5, VERSION), (6, FAMILY), (8, DESIGNER),
                          (9, DESIGNER), (13, LICENCE), (14, LICENCE_URL), (16, FAMILY), (17, "Regular")):
        name.setName(text, name_id, 3, 1, 0x409)
        name.setName(text, name_id, 1, 0, 0)
    font["post"].formatType = 3.0
    if family:
        # gasp: smoothing alone under 9 pixels an em, where hints would only distort;
        # hinted and smoothed above.
        gasp = newTable("gasp")
        gasp.version, gasp.gaspRange = 1, {8: 0x000A, 0xFFFF: 0x000F}
        font["gasp"] = gasp
    if fea_out:
        with open(fea_out, "w", encoding="utf-8") as f:
            f.write(features)
    addOpenTypeFeaturesFromString(font, features, tables=("GSUB", "GPOS", "GDEF", "name"))
    os2.usMaxContext = max_context(font)
    if family:
        family.fix_tables(font)
    font.save(out, reorderTables=True)


def max_context(font):
    """OS/2 usMaxContext. fontTools takes a reverse chaining rule's count of substitutes
    for its input, which is always one glyph: it is counted as one here."""
    lookups = font["GSUB"].table.LookupList.Lookup if "GSUB" in font else []
    reverse = [st for lookup in lookups if lookup.LookupType == 8 for st in lookup.SubTable]
    counts = [st.GlyphCount for st in reverse]
    for st in reverse:
        st.GlyphCount = 1
    value = maxCtxFont(font)
    for st, count in zip(reverse, counts):
        st.GlyphCount = count
    return value


def set_cmap(font):
    """Unicode subtables of format 4 (the Basic Multilingual Plane) and format 12 (every
    code point), and a Macintosh Roman one of format 0 for printable ASCII, which has the
    same codes there."""
    mapping = font.getBestCmap()
    subtables = []
    for fmt, platform, encoding, codes in (
            (0, 1, 0, {c: g for c, g in mapping.items() if 0x20 <= c <= 0x7E}),
            (4, 3, 1, {c: g for c, g in mapping.items() if c <= 0xFFFF}),
            (12, 3, 10, dict(mapping))):
        table = CmapSubtable.newSubtable(fmt)
        table.platformID, table.platEncID, table.language = platform, encoding, 0
        table.cmap = codes
        subtables.append(table)
    cmap = newTable("cmap")
    cmap.tableVersion, cmap.tables = 0, subtables
    font["cmap"] = cmap


def read_keyed_words(keys_path):
    """The keys' data file read as data: (code point, word) of each key, from its first
    two tab-separated fields; '#' starts a comment. The key table's generator checks the
    rest of its format."""
    keyed = []
    with open(keys_path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            try:
                keyed.append((int(fields[0], 16), fields[1]))
            except (ValueError, IndexError):
                raise SourceError(f"{keys_path}:{lineno}: a code point in hex and a word expected") from None
    return keyed


def check_keys(glyphs, keys_path):
    """Every key's word drawn at its code point: the key table and the font agree."""
    drawn = {g.codepoint: g.word for g in glyphs}
    wrong = [(code, word, drawn.get(code)) for code, word in read_keyed_words(keys_path) if drawn.get(code) != word]
    if wrong:
        raise SourceError("the keys in %s and the glyphs disagree: %s" % (keys_path, "; ".join(
            "U+%X is %s in the keys but %s in the font" % (code, word, f"'{w}'" if w else "not drawn")
            for code, word, w in wrong)))


def redraw(glyphs, drawings, path):
    """The installed families' own drawings in place of the sources' glyphs of the same
    word and code point. The glyphs of families.KEEP_AS keep their first drawing as an
    unencoded glyph, WORD + that suffix, for a stylistic set."""
    for new in drawings:
        at = next((i for i, g in enumerate(glyphs) if g.word == new.word and g.codepoint == new.codepoint), None)
        if at is None:
            raise SourceError(f"{path}: {new.word} U+{new.codepoint or 0:X} redraws no glyph of the sources")
        if glyph_name(new) not in families.REDRAWN:
            raise SourceError(f"{path}: {glyph_name(new)} is redrawn but not in families.REDRAWN")
        old = glyphs[at]
        glyphs[at] = new
        if new.word in families.KEEP_AS:
            old.word, old.codepoint = old.word + families.KEEP_AS[new.word], None
            glyphs.append(old)


def set_weight(glyphs, share):
    """Every stroke, dot and bar share times as wide. The bars (the fills: frames, long pi,
    long glyphs) are all level, their thickness the stroke's: they thicken about their
    centreline, so that they still meet the strokes they join."""
    for g in glyphs:
        g.stroke *= share
        g.dots = [(x, y, r * share) for x, y, r in g.dots]
        for fill in g.fills:
            _, y0, _, y1 = fill.boundingBox()
            middle = (y0 + y1) / 2
            fill.transform((1, 0, 0, share, 0, middle * (1 - share)))


def main():
    args = sys.argv[1:]
    keys_path = None
    family = None
    weight = "Regular"
    redraws = []
    while args[:1] in (["--keys"], ["--family"], ["--weight"], ["--redraw"]) and len(args) >= 2:
        if args[0] == "--keys":
            keys_path = args[1]
        elif args[0] == "--redraw":
            redraws.append(args[1])
        elif args[0] == "--weight":
            if args[1] not in families.WEIGHTS:
                sys.exit(f"build-font.py: no weight {args[1]!r} (there are {', '.join(families.WEIGHTS)})")
            weight = args[1]
        elif args[1] in families.FAMILIES:
            family = families.FAMILIES[args[1]]
        else:
            sys.exit(f"build-font.py: no family {args[1]!r} (there are {', '.join(families.FAMILIES)})")
        args = args[2:]
    if (weight != "Regular" or redraws) and not family:
        sys.exit("build-font.py: --weight and --redraw are for the installed families: nasin-nanpa stays as it is")
    if len(args) < 2:
        sys.exit(__doc__.split("\n\n")[1])
    try:
        outputs = args[-2:] if args[-1].endswith(".fea") else args[-1:]
        glyphs = parse_all(args[:-len(outputs)])
        if keys_path:
            check_keys(glyphs, keys_path)
        for path in redraws:
            redraw(glyphs, parse(path), path)
    except (OSError, SourceError) as error:
        sys.exit(f"build-font.py: {error}")
    if family:
        family = family.with_weight(weight)
        set_weight(glyphs, family.stroke_share())
        glyphs = family.glyphs(glyphs, lambda word, cp, advance, stroke: Glyph(word, cp, advance, stroke, 0))
    CARTOUCHE_BARS.extend(next((g.fills for g in glyphs if g.codepoint == 0xF1992), []))
    layout.fit_pairs()
    if family:
        layout.keep_bars_under_spacing()
        try:
            reach_on(glyphs, families.BAR_REACH)
        except SourceError as error:
            sys.exit(f"build-font.py: {error}")
    glyphs += layout.forms(glyphs, glyph_name, derived)
    build(glyphs, *outputs, family=family)


if __name__ == "__main__":
    main()
