#!/usr/bin/python3
"""The size proof of a built nasin-nanpa: every inked glyph of the stroke sources with its
ink width and height (read from the font's outlines) against the set's typical full size,
the median of the ideographs' larger extents. A glyph whose larger extent falls below
SMALL of that is small; it must say why in its source (a "small" statement), and a glyph
that says so must be small. The listing goes to OUT.txt; the proof exits non-zero on any
glyph that breaks the rule, naming it.

usage: proof-sizes.py FONT.otf OUT.txt SOURCE.strokes [SOURCE.strokes ...]

Only the sources' own glyphs are measured: the forms the layout derives from them (framed,
stacked, side by side) are half size on purpose and are checked by the shaping tests.
"""
import importlib.util
import os
import statistics
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

SMALL = 0.85


def compiler():
    sys.dont_write_bytecode = True  # no __pycache__ in the source tree
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    found = importlib.util.spec_from_file_location("build_font", os.path.join(here, "build-font.py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def measure(font_path, sources):
    """(glyph, name, width, height) of every inked glyph of the sources."""
    build = compiler()
    font = TTFont(font_path)
    glyph_set = font.getGlyphSet()
    rows = []
    for path in sources:
        for g in build.parse(path):
            name = build.glyph_name(g)
            pen = BoundsPen(glyph_set)
            glyph_set[name].draw(pen)
            if pen.bounds:
                x0, y0, x1, y1 = pen.bounds
                rows.append((g, name, x1 - x0, y1 - y0))
    return rows


def is_ideograph(g):
    return g.codepoint is not None and (0xF1900 <= g.codepoint <= 0xF198F or 0xF19A0 <= g.codepoint <= 0xF19FF)


def proof(rows):
    """The listing's lines and the faults found."""
    typical = statistics.median(max(w, h) for g, _, w, h in rows if is_ideograph(g))
    lines = [f"typical full size {typical:.0f} units (the ideographs' median larger extent); "
             f"small below {SMALL * typical:.0f}", "",
             f"{'glyph':<28} {'code':>7} {'width':>6} {'height':>6} {'size':>5}  note"]
    faults = []
    for g, name, w, h in rows:
        ratio = max(w, h) / typical
        small = ratio < SMALL
        code = f"{g.codepoint:X}" if g.codepoint is not None else "-"
        note = f"small: {g.small}" if g.small else ""
        if small and not g.small:
            note = "SMALL, WITH NO REASON IN ITS SOURCE"
            faults.append(f"{name} is {ratio:.0%} of the full size ({w:.0f} x {h:.0f}) and its source gives no reason")
        elif g.small and not small:
            note = "FULL SIZE, BUT ITS SOURCE CALLS IT SMALL"
            faults.append(f"{name} is {ratio:.0%} of the full size, but its source says it is small: {g.small}")
        lines.append(f"{name:<28} {code:>7} {w:>6.0f} {h:>6.0f} {ratio:>5.0%}  {note}")
    return lines, faults


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.split("\n\n")[1])
    font_path, out, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
    lines, faults = proof(measure(font_path, sources))
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    for fault in faults:
        print(f"proof-sizes.py: {fault}", file=sys.stderr)
    print(f"{len(lines) - 3} glyphs measured, listing in {out}")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
