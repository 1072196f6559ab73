#!/usr/bin/python3
"""Proof sheet of a built nasin-nanpa: every glyph large with its word and code point, then
the forms the layout makes, shaped by HarfBuzz (through PIL's raqm layout) from the text
that asks for them.

usage: glyph-sheet.py FONT.otf OUT.png SOURCE.strokes [SOURCE.strokes ...]

In the grid the grey square is the em (1000 units), its cross the midlines; the faint inner
square is the common box of the ideographs (125..875), so that centring and size can be
judged. Combining glyphs (advance 0) are drawn in the cell before their origin. Below the
grid: alternates after their selectors and ni after each arrow, every ideograph framed in
cartouches, stacked and side-by-side pairs, long pi and long glyph runs, and Latin text.
"""
import sys

from PIL import Image, ImageDraw, ImageFont

LABEL = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
EM = 120  # pixels per em on the sheet
COLS = 10
CELL_W, CELL_H = EM + 60, EM + 50
WIDTH = COLS * CELL_W

START, END = "\U000F1990", "\U000F1991"


def entries(sources):
    for source in sources:
        with open(source, encoding="utf-8") as f:
            for raw in f:
                fields = raw.split("#", 1)[0].split()
                if fields and fields[0] == "glyph" and fields[2] != "-":
                    advance = int(fields[4]) if len(fields) == 5 else 1000
                    yield fields[1], int(fields[2], 16), advance


def cp(*code_points):
    return "".join(chr(c) for c in code_points)


class Sheet:
    def __init__(self, font_path):
        self.font = ImageFont.truetype(font_path, EM, layout_engine=ImageFont.Layout.RAQM)
        self.large = ImageFont.truetype(font_path, 2 * EM, layout_engine=ImageFont.Layout.RAQM)
        self.label = ImageFont.truetype(LABEL, 13)
        self.heading = ImageFont.truetype(LABEL, 18)
        self.parts = []  # (height, draw(d, y))

    def grid(self, glyphs):
        rows = (len(glyphs) + COLS - 1) // COLS

        def draw(d, top):
            for i, (word, code, advance) in enumerate(glyphs):
                x, y = (i % COLS) * CELL_W, top + (i // COLS) * CELL_H
                ox, oy = x + 30, y + 22  # top-left of the em square
                d.text((x + 4, y + 3), f"{word} {code:X}", font=self.label, fill=(90, 90, 90))
                d.rectangle((ox, oy, ox + EM, oy + EM), outline=(200, 200, 200))
                m = EM // 8
                d.rectangle((ox + m, oy + m, ox + EM - m, oy + EM - m), outline=(235, 235, 235))
                d.line((ox, oy + EM // 2, ox + EM, oy + EM // 2), fill=(230, 230, 230))
                d.line((ox + EM // 2, oy, ox + EM // 2, oy + EM), fill=(230, 230, 230))
                self.shaped(d, ox + (EM if advance == 0 else 0), oy, chr(code))
        self.parts.append((rows * CELL_H, draw))

    def shaped(self, d, x, top, text, features=None):
        # The font's ascender is the top of the em and its baseline the bottom.
        d.text((x, top + EM), text, font=self.font, fill="black", anchor="ls", features=features)

    def title(self, text):
        self.parts.append((40, lambda d, y: d.text((10, y + 12), text, font=self.heading, fill=(40, 40, 40))))

    def runs(self, items, per_row):
        """Shaped texts with their labels, per_row of them to a row."""
        width = WIDTH // per_row
        rows = (len(items) + per_row - 1) // per_row

        def draw(d, top):
            for i, (label, text, *features) in enumerate(items):
                x, y = (i % per_row) * width, top + (i // per_row) * CELL_H
                d.text((x + 10, y + 3), label, font=self.label, fill=(90, 90, 90))
                d.line((x + 10, y + 22 + EM, x + width - 10, y + 22 + EM), fill=(235, 235, 235))
                self.shaped(d, x + 10, y + 22, text, features[0] if features else None)
        self.parts.append((rows * CELL_H, draw))

    def large_runs(self, items):
        """Shaped texts at twice the grid's size, one to a row, with their labels."""
        def draw(d, top):
            for i, (label, text, *features) in enumerate(items):
                y = top + i * (2 * EM + 40)
                d.text((10, y + 3), label, font=self.label, fill=(90, 90, 90))
                d.line((10, y + 22 + 2 * EM, WIDTH - 10, y + 22 + 2 * EM), fill=(235, 235, 235))
                d.text((10, y + 22 + 2 * EM), text, font=self.large, fill="black", anchor="ls",
                       features=features[0] if features else None)
        self.parts.append((len(items) * (2 * EM + 40), draw))

    def save(self, out):
        im = Image.new("RGB", (WIDTH, sum(h for h, _ in self.parts) + 20), "white")
        d = ImageDraw.Draw(im)
        y = 0
        for height, draw in self.parts:
            draw(d, y)
            y += height
        im.save(out)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.split("\n\n")[1])
    font_path, out, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
    glyphs = list(entries(sources))
    ideographs = [(w, c) for w, c, _ in glyphs if 0xF1900 <= c <= 0xF198F or 0xF19A0 <= c <= 0xF19FF]
    code = {w: c for w, c in ideographs}
    sheet = Sheet(font_path)
    changed(sheet, code)
    sheet.title("Every encoded glyph")
    sheet.grid(glyphs)

    sheet.title("Alternates: the glyph, then after U+FE01, U+FE02, ...; ni after each arrow; ss01, ss02")
    counts = {}
    for s in sources:
        for w in alternate_words(s):
            counts[w.split(".")[0]] = counts.get(w.split(".")[0], 0) + 1
    with_alternates = sorted(set(counts) & set(code))
    sheet.runs([(word, cp(code[word], *[ch for n in range(1, min(8, counts[word]) + 1)
                                        for ch in (0x20, code[word], 0xFE00 + n)]))
                for word in with_alternates if word != "ni"], 2)
    sample = cp(*[code[w] for w in with_alternates if w != "ni"])
    rows = [("ss01", sample, ["ss01"]), ("ss02", sample, ["ss02"])]
    if "ni" in code:
        arrows = (0x2191, 0x2197, 0x2192, 0x2198, 0x2193, 0x2199, 0x2190, 0x2196)
        rows.insert(0, ("ni + each arrow", "".join(cp(code["ni"], a) for a in arrows)))
        rows.insert(1, ("ni + U+FE01 ... U+FE08", "".join(cp(code["ni"], 0xFE00 + n) for n in range(1, 9))))
    sheet.runs(rows, 1)

    sheet.title("Cartouches: every ideograph framed")
    words = [c for _, c in ideographs]
    sheet.runs([(f"{ideographs[i][0]} ...", START + cp(*words[i:i + 8]) + END) for i in range(0, len(words), 8)], 1)

    sheet.title("Stacked (U+F1995) and side by side (U+F1996): every ideograph over and beside the next")
    pairs = []
    for i in range(0, len(words), 2):
        a, b = words[i], words[(i + 1) % len(words)]
        pairs.append((f"{ideographs[i][0]} {ideographs[(i + 1) % len(words)][0]}",
                      cp(a, 0xF1995, b, 0x20, a, 0xF1996, b)))
    sheet.runs(pairs, 4)

    sheet.title("Long pi, long glyphs, cartouches typed with U+F1992, constructs left open")
    toki, pona, jan, sona = (code.get(w, 0x20) for w in ("toki", "pona", "jan", "sona"))
    sheet.runs([
        ("pi + 3 extended", cp(code.get("pi", 0x20), toki, 0xF1994, pona, 0xF1994, jan, 0xF1994, sona)),
        ("long pi start U+F1993 alone, then extended", cp(0xF1993, 0x20, 0xF1993, toki, 0xF1994, pona, 0xF1994)),
        ("long glyph", cp(0xF1997, toki, 0xF1999, pona, 0xF1999, 0xF1998)),
        *[(f"long {w}: its own stroke runs on", cp(code[w], 0xF1997, toki, 0xF1999, pona, 0xF1999, jan, 0xF1999, 0xF1998))
          for w in ("lon", "tawa", "kama", "powe") if w in code],
        ("long la: its bracket runs on over", cp(code.get("la", 0x20), 0xF199A, toki, 0xF1999, pona, 0xF1999, 0xF199B)),
        ("reverse long glyph", cp(0xF199A, toki, 0xF1999, pona, 0xF1999, 0xF199B)),
        ("keys: start sona ext pona ext end", cp(0xF1990, sona, 0xF1992, pona, 0xF1992, 0xF1991)),
        ("joined pairs in a name", cp(0xF1990, jan, toki, 0xF1995, pona, sona, 0xF1996, jan, 0xF1991)),
        ("syllable marks: U+10FF00 under, U+10FF01 over", cp(0xF1990, jan, 0x10FF00, sona, 0x10FF01, pona, 0xF1991)),
        ("syllable marks typed: [jan, sona' pona]", "[jan, sona' pona]"),
        ("unclosed: no frame", cp(0xF1990, sona, pona)),
        ("lone end: no frame", cp(sona, pona, 0xF1991)),
    ], 2)

    sheet.title("Latin")
    sheet.runs([
        *[("printable ASCII" if start == 0x21 else "", "".join(chr(c) for c in range(start, min(start + 24, 0x7F))))
          for start in range(0x21, 0x7F, 24)],
        ("words become glyphs", "toki pona! mi moku. [jan sona] kijetesantakalu"),
        ("whole words only", "tokipona Toki xmu"),
    ], 1)
    sheet.save(out)


def changed(sheet, code):
    """The forms of the second design pass, large (build/glyphs-before-after.png sets them
    beside the forms before it)."""
    def c(*words):
        return cp(*[code.get(w, 0x20) if isinstance(w, str) else w for w in words])
    sheet.title("Redrawn, large: the pronouns, joined pairs, long glyphs, ni turned by cc02, syllable marks")
    sheet.large_runs([
        ("mi, sina, ona at full size", c("mi", "olin", "e", "sina", 0x20, "ona")),
        ("stacked (U+F1995) and side by side (U+F1996)", c("mi", 0xF1995, "moku", "toki", 0xF1995, "pona",
                                                           "mi", 0xF1996, "moku", "toki", 0xF1996, "pona")),
        ("a pair in a name", c(0xF1990, "jan", "toki", 0xF1995, "pona", "sona", 0xF1996, "mi", 0xF1991)),
        ("long lon and tawa: their own stroke", c("lon", 0xF1997, "toki", 0xF1999, "pona", 0xF1999, 0xF1998,
                                                  "tawa", 0xF1997, "jan", 0xF1999, 0xF1998)),
        ("long kama and powe", c("kama", 0xF1997, "toki", 0xF1999, 0xF1998, "powe", 0xF1997, "jan", 0xF1999,
                                 "pona", 0xF1999, 0xF1998)),
        ("long la: over the glyphs", c("la", 0xF199A, "toki", 0xF1999, "pona", 0xF1999, 0xF199B)),
        ("syllable marks: U+10FF00 under, U+10FF01 over", c(0xF1990, "jan", 0x10FF00, "sona", 0x10FF01, "pona",
                                                            0xF1991)),
    ])
    sheet.title("ni with cc02=1 .. 8: up, then clockwise")
    sheet.runs([(f"cc02={n}", c("ni"), [f"cc02={n}"]) for n in range(1, 9)], 8)


def alternate_words(source):
    with open(source, encoding="utf-8") as f:
        for raw in f:
            fields = raw.split("#", 1)[0].split()
            if fields and fields[0] == "glyph" and fields[2] == "-" and "." in fields[1]:
                yield fields[1]


if __name__ == "__main__":
    main()
