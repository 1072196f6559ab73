#!/usr/bin/python3
"""The built glyph font's layout, shaped by HarfBuzz's hb-shape as any program shapes it.

usage: font-shaping.py FONT.otf [CASE ...]

Each case shapes a text with the default features (or those it names) and checks the
glyphs, their advances, or where their ink lies: strokes that must join are probed along
their centreline in the glyphs' outlines, at the positions HarfBuzz gives them.
"""
import json
import os
import random
import subprocess
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.pointInsidePen import PointInsidePen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fontcases  # noqa: E402
from fontcases import expect  # noqa: E402

FONT = sys.argv[1]
font = TTFont(FONT)
glyph_set = font.getGlyphSet()
cmap = font.getBestCmap()


def shape(text, features="", extents=False):
    args = ["hb-shape", "--output-format=json", FONT, text] + (["--show-extents"] if extents else [])
    if features:
        args.insert(2, f"--features={features}")
    run = subprocess.run(args, check=True, capture_output=True, text=True)
    return json.loads(run.stdout)


def names(text, features=""):
    return [g["g"] for g in shape(text, features)]


def cp(*code_points):
    return "".join(chr(c) for c in code_points)


START, END, EXT = 0xF1990, 0xF1991, 0xF1992
STACK, SCALE, LONGPI, LONGPI_EXT = 0xF1995, 0xF1996, 0xF1993, 0xF1994
TOKI, PONA, JAN, SONA, MI, KALA, NI, PI = 0xF196C, 0xF1954, 0xF1911, 0xF1961, 0xF1934, 0xF1914, 0xF1941, 0xF194D
MOKU, NANPA, IJO, SAMA, MUTE = 0xF1936, 0xF193D, 0xF190C, 0xF1956, 0xF193C
ZWNJ, ZWJ = 0x200C, 0x200D
UNDER, OVER = 0x10FF00, 0x10FF01


def ink_runs(text, y, step=10, column=None, features=""):
    """The x ranges along the line y where the shaped text (with the features given) has
    ink; given a column, the y ranges down the line x = column instead."""
    placed, pen = [], 0
    for g in shape(text, features):
        placed.append((g["g"], pen + g["dx"], g["dy"]))
        pen += g["ax"]
    steps = range(-step, pen + step, step) if column is None else range(1000 + step, -step, -step)

    def hit(at):
        x, y_ = (at, y) if column is None else (column, at)
        for name, gx, gy in placed:
            probe = PointInsidePen(glyph_set, (x - gx, y_ - gy))
            glyph_set[name].draw(probe)
            if probe.getResult():
                return True
        return False
    return runs_of(steps, hit)


def runs_of(positions, inked):
    """The [first, last] of each run of positions where inked(position) holds."""
    runs, inside = [], False
    for at in positions:
        ink = inked(at)
        if ink and not inside:
            runs.append([at, at])
        if ink:
            runs[-1][1] = at
        inside = ink
    return runs


def expect_names(text, wanted, features=""):
    got = names(text, features)
    expect(got == wanted, f"{text!r} {features}: {got} != {wanted}")


def frame_closes(glyphs, framed=None):
    """A cartouche around the glyphs: each one framed (or as named), and both bars one
    unbroken stroke from the start piece's stubs to the end piece's."""
    text = cp(START, *glyphs, END)
    got = names(text)
    framed = framed or [cmap[g] + ".cartouche" for g in glyphs]
    expect(got == ["tp.cartoucheStart"] + framed + ["tp.cartoucheEnd"], f"not framed: {got}")
    bars_unbroken(text)


def bars_unbroken(text):
    """Both bars of the name in text one unbroken stroke from stub to stub."""
    width = sum(g["ax"] for g in shape(text))
    for y in (40, 960):
        runs = ink_runs(text, y)
        expect(len(runs) == 1 and runs[0][0] <= 350 and runs[0][1] >= width - 350,
               f"the bar at y {y} is broken or short: {runs}")


def cartouche_broken_cases():
    # An unclosed start, a lone end and a start inside a cartouche frame nothing stray.
    expect_names(cp(START, TOKI, PONA), ["tp.cartoucheStart", "tp.toki", "tp.pona"])
    expect_names(cp(TOKI, PONA, END), ["tp.toki", "tp.pona", "tp.cartoucheEnd"])
    expect_names(cp(START, TOKI, START, PONA, END),
                 ["tp.cartoucheStart", "tp.toki", "tp.cartoucheStart", "tp.pona.cartouche", "tp.cartoucheEnd"])
    expect_names(cp(START, END), ["tp.cartoucheStart", "tp.cartoucheEnd"])


def cartouche_with_extensions():
    # Lines typed on the keys put U+F1992 after each glyph: it still draws its bars over
    # the cell before it, and the frame still closes.
    text = cp(START, SONA, EXT, PONA, EXT, END)
    got = shape(text)
    expect([g["g"] for g in got] == ["tp.cartoucheStart", "tp.sona.cartouche", "tp.cartoucheExtension",
                                     "tp.pona.cartouche", "tp.cartoucheExtension", "tp.cartoucheEnd"], got)
    expect(all(g["dx"] == 0 and g["dy"] == 0 for g in got), f"an extension moved: {got}")
    # Before the frame is closed, the extensions alone make the bars, as before.
    runs = ink_runs(cp(START, SONA, EXT, PONA, EXT), 40)
    expect(len(runs) == 1 and runs[0][1] >= 2490, f"open cartouche's bar: {runs}")


def ink_box(name, dx=0, dy=0):
    """The box (x0, y0, x1, y1) of the glyph's outlines, moved by (dx, dy), leaving out the
    cartouche's bars (contours wholly in the bands y 0..80 and 920..1000)."""
    recording = RecordingPen()
    glyph_set[name].draw(recording)
    box = None
    for contour in split_contours(recording.value):
        pen = BoundsPen(glyph_set)
        for op, args in contour:
            getattr(pen, op)(*args)
        if pen.bounds is None or pen.bounds[1] >= 920 or pen.bounds[3] <= 80:
            continue
        box = pen.bounds if box is None else (min(box[0], pen.bounds[0]), min(box[1], pen.bounds[1]),
                                              max(box[2], pen.bounds[2]), max(box[3], pen.bounds[3]))
    return box and (box[0] + dx, box[1] + dy, box[2] + dx, box[3] + dy)


def split_contours(value):
    contours, current = [], []
    for op, args in value:
        current.append((op, args))
        if op in ("closePath", "endPath"):
            contours.append(current)
            current = []
    return contours


def placed_boxes(text, pick=lambda name: True):
    """The ink boxes of the shaped glyphs that pick() chooses, where they are set."""
    boxes, pen = [], 0
    for g in shape(text):
        if pick(g["g"]):
            boxes.append(ink_box(g["g"], pen + g["dx"], g["dy"]))
        pen += g["ax"]
    return boxes


# A joined half keeps this share of the whole glyph's own extent along the axis the pair
# splits (so a glyph of the full 780 units stays 360 units, near half the em), and this
# share across it (as wide, or as tall, as the glyph itself).
HALF_SHARE, FULL_SHARE = 0.46, 0.95
# And a half of a pair alone is never under this share of the em along the pair's axis
# (wide side by side, tall stacked), when its glyph is as large.
SIDE_BY_SIDE_EM = STACKED_EM = 400


def expect_pair_sizes(text, first, glyphs, where=""):
    """Both halves of the pair in text at the sizes a reader needs, inside one cell and
    clear of each other and of a frame's bars."""
    got = placed_boxes(text, lambda name: ".stack." in name or ".scale." in name)
    expect(len(got) == 2, f"{where}two halves expected: {got}")
    stacked = first == "stack.top"
    for box, glyph in zip(got, glyphs):
        whole = ink_box(cmap[glyph])
        size, own = (box[2] - box[0], box[3] - box[1]), (whole[2] - whole[0], whole[3] - whole[1])
        split, across = (1, 0) if stacked else (0, 1)
        expect(size[split] >= HALF_SHARE * own[split] and size[across] >= FULL_SHARE * own[across],
               f"{where}{cmap[glyph]} joined ({first}) is {size[0]:.0f} x {size[1]:.0f}, itself {own[0]:.0f} x {own[1]:.0f}")
        expect(stacked or size[0] >= min(SIDE_BY_SIDE_EM, own[0]),
               f"{where}{cmap[glyph]} side by side is {size[0]:.0f} wide, under {SIDE_BY_SIDE_EM} of the em")
        expect(where or not stacked or size[1] >= min(STACKED_EM, own[1]),
               f"{cmap[glyph]} stacked is {size[1]:.0f} tall, under {STACKED_EM} of the em")
    (a, b) = got
    left = min(a[0], b[0]) - (500 if where else 0)
    # Alone, the halves keep to the cell's height; in a name, clear of the frame's bars.
    low, high = (90, 910) if where else (0, 1000)
    expect(all(bx[1] >= low and bx[3] <= high for bx in got), f"{where}out of the cell or into the frame's bars: {got}")
    expect((a[1] > b[3]) if stacked else (a[2] < b[0]), f"{where}the halves overlap: {got}")
    expect(left >= 0 and max(a[2], b[2]) - min(a[0], b[0]) <= 1000, f"{where}not in one cell: {got}")


def joined(joiner, first, second):
    def check():
        got = shape(cp(TOKI, joiner, PONA))
        expect([g["g"] for g in got] == [f"tp.toki.{first}", f"tp.pona.{second}"], got)
        expect(sum(g["ax"] for g in got) == 1000, f"not one cell: {got}")
        for pair in ((TOKI, PONA), (MI, MOKU), (NANPA, IJO)):
            expect_pair_sizes(cp(pair[0], joiner, pair[1]), first, pair)
            # In a name the pair keeps its sizes inside the frame (after the start's half cell).
            expect_pair_sizes(cp(START, pair[0], joiner, pair[1], END), first, pair, "framed: ")
        # The strokes keep the font's weight (80 units): across sama's bars when stacked,
        # across mute's when side by side, where scaling the stroke would thin them.
        stacked = first == "stack.top"
        runs = (ink_runs(cp(SAMA, joiner, SAMA), 0, 5, column=500) if stacked
                else ink_runs(cp(MUTE, joiner, MUTE), 500, 5))
        widths = [abs(b - a) + 5 for a, b in runs]
        expect(len(widths) == (4 if stacked else 6) and all(75 <= w <= 90 for w in widths), f"stroke widths {widths}")
    return check


def joined_forms_in_their_halves():
    # Every glyph's joined forms keep to their half of the cell and clear of a frame's bars.
    # Stacked pairs alone have the cell's whole height; their inset forms (in names and
    # under long glyphs) keep clear of the bars.
    halves = {"stack.top": (0, 500, 1000, 960), "stack.bottom": (0, 40, 1000, 500),
              "top.inset": (0, 500, 1000, 920), "bottom.inset": (0, 80, 1000, 500),
              "scale.left": (0, 80, 500, 920), "scale.right": (500, 80, 1000, 920)}
    for name in font.getGlyphOrder():
        form = ".".join(name.split(".")[-2:])
        if form in halves and not name.endswith(".cartouche"):
            box = ink_box(name, 1000 if glyph_set[name].width == 0 else 0)
            x0, y0, x1, y1 = halves[form]
            expect(box is None or (box[0] >= x0 and box[1] >= y0 and box[2] <= x1 and box[3] <= y1),
                   f"{name} leaves its half: {box}")


def contours(name):
    pen = RecordingPen()
    glyph_set[name].draw(pen)
    return sum(1 for op, _ in pen.value if op in ("closePath", "endPath"))


def joined_forms_keep_counters():
    # Squeezed into half a cell, no key glyph's strokes run together: every joined form has
    # the counters and separate strokes (contours) of the glyph itself.
    lost = []
    for code, name in sorted(cmap.items()):
        if 0xF1900 <= code <= 0xF198F or 0xF19A0 <= code <= 0xF19FF:
            for form in ("stack.top", "stack.bottom", "scale.left", "scale.right"):
                if f"{name}.{form}" in glyph_set and contours(f"{name}.{form}") < contours(name):
                    lost.append(f"{name}.{form}")
    expect(not lost, f"strokes run together in {lost}")


def stacked_under_long_bars():
    # Under a long glyph's bar (below: long pi, a long glyph; above: a reverse one) a
    # stacked pair takes its inset forms, clear of the bar, as does a chain's stacked last part.
    for text, bar in ((cp(PI, TOKI, LONGPI_EXT, MI, STACK, MOKU, LONGPI_EXT), "under"),
                      (cp(0xF192C, 0xF1997, TOKI, STACK, PONA, 0xF1999, 0xF1998), "under"),
                      (cp(0xF192C, 0xF1997, TOKI, SCALE, PONA, STACK, SONA, 0xF1999, 0xF1998), "under"),
                      (cp(0xF199A, NANPA, STACK, IJO, 0xF1999, 0xF199B), "over")):
        got = names(text)
        halves = [n for n in got if ".stack." in n]
        expect(halves and all(n.endswith(".inset") for n in halves), f"{text!r}: {got}")
        boxes = placed_boxes(text, lambda name: ".stack." in name or ".quad." in name)
        expect(all(b[1] >= 90 and b[3] <= 910 for b in boxes), f"{text!r} {bar} the bar: {boxes}")
    # Alone, or with a bar after another cell, a pair keeps its full height.
    expect_names(cp(TOKI, STACK, PONA, PI, TOKI, LONGPI_EXT),
                 ["tp.toki.stack.top", "tp.pona.stack.bottom", "tp.longpi.pi", "tp.toki", "tp.longpi.ext.last"])


def zwnj_keeps_apart():
    for joiner in (STACK, SCALE, ZWJ):
        got = [n for n in names(cp(TOKI, ZWNJ, joiner, PONA)) if n.startswith("tp.") and "joiner" not in n]
        expect(got == ["tp.toki", "tp.pona"], f"U+{joiner:X}: {got}")
    expect_names(cp(TOKI, ZWNJ, PONA), ["tp.toki", "space", "tp.pona"])


def long_pi():
    # The long stroke runs from pi's foot under both glyphs without a break, and ends
    # round under the last one, before the next cell.
    text = cp(PI, TOKI, LONGPI_EXT, PONA, LONGPI_EXT, MI)
    got = names(text)
    expect(got == ["tp.longpi.pi", "tp.toki", "tp.longpi.ext", "tp.pona", "tp.longpi.ext.last", "tp.mi"], got)
    runs = ink_runs(text, 40)
    expect(runs and runs[0][0] <= 200 and runs[0][1] >= 2800 and runs[0][1] < 3000, f"long stroke: {runs}")
    expect_names(cp(LONGPI, TOKI, LONGPI_EXT), ["tp.longpi.pi", "tp.toki", "tp.longpi.ext.last"])
    expect_names(cp(LONGPI), ["tp.longpi.start"])


def reverse_long_glyph():
    text = cp(0xF199A, TOKI, 0xF1999, PONA, 0xF1999, 0xF199B)
    expect(names(text)[2::2][:2] == ["tp.revlong.ext", "tp.revlong.ext"], names(text))
    runs = ink_runs(text, 960)
    expect(len(runs) == 1 and runs[0][0] <= 250 and runs[0][1] >= 2750, f"bar over the glyphs: {runs}")
    runs = ink_runs(cp(0xF1997, TOKI, 0xF1999, PONA, 0xF1999, 0xF1998), 40)
    expect(len(runs) == 1 and runs[0][0] <= 250 and runs[0][1] >= 2750, f"bar under the glyphs: {runs}")


def rendered_row(text, size, y_units):
    """The dark runs (first, last pixel) of the line y_units up the em, in the text as
    hb-view renders it at size pixels an em."""
    import tempfile
    from PIL import Image
    with tempfile.NamedTemporaryFile(suffix=".png") as png:
        subprocess.run(["hb-view", f"--font-size={size}", "--margin=0", "--output-format=png", "-o", png.name,
                        FONT, text], check=True, capture_output=True)
        image = Image.open(png.name).convert("L")
        image.load()
    row = min(round((1000 - y_units) / 1000 * size), image.size[1] - 1)
    return runs_of(range(image.size[0]), lambda x: image.getpixel((x, row)) < 128)


def long_glyphs_own_stroke():
    # lon (and the others that end in a low stroke) before a long glyph runs that stroke on
    # under the three glyphs: one dark run on the stroke's row, from where the stroke leaves
    # the glyph (x in its cell; tawa's and kama's back feet stand apart) to the end under
    # the last one; la runs its bracket's end over them. Others keep the corners.
    L, X, R = 0xF1997, 0xF1999, 0xF1998
    for word, code, leaves in (("lon", 0xF192C, 150), ("tawa", 0xF1969, 622), ("kama", 0xF1916, 640),
                               ("powe", 0xF19A3, 150)):
        text = cp(code, L, TOKI, X, PONA, X, JAN, X, R)
        expect_names(text, [f"tp.{word}.long", "tp.long.start.joined", "tp.toki", "tp.long.ext.run", "tp.pona",
                            "tp.long.ext.run", "tp.jan", "tp.long.ext.last", "tp.long.end.joined"])
        for size in (25, 50):
            runs = rendered_row(text, size, 40)
            expect(runs and runs[-1][0] <= (leaves + 40) / 1000 * size and runs[-1][1] >= 3.8 * size
                   and (leaves > 150 or len(runs) == 1), f"{word}'s stroke at {size} px: {runs}")
    text = cp(0xF1921, 0xF199A, TOKI, X, PONA, X, 0xF199B)
    expect_names(text, ["tp.la.revlong", "tp.revlong.start.joined", "tp.toki", "tp.revlong.ext.run", "tp.pona",
                        "tp.revlong.ext.last", "tp.revlong.end.joined"])
    for size in (25, 50):
        runs = rendered_row(text, size, 960)
        expect(len(runs) == 1 and runs[0][0] <= 0.85 * size and runs[0][1] >= 2.8 * size, f"la at {size} px: {runs}")
    expect_names(cp(TOKI, L, PONA, X, R), ["tp.toki", "tp.long.start", "tp.pona", "tp.long.ext", "tp.long.end"])
    # Without a glyph after the start nothing runs on.
    expect_names(cp(0xF192C, L, R), ["tp.lon", "tp.long.start", "tp.long.end"])




def syllable_marks():
    # A mark under or over a glyph of a name: the glyph shrinks, the dot stands between it
    # and the bar, and the frame stays closed; typed as combining marks (after the keys'
    # U+F1992 too) or in the Latin input as , and ' after a word inside [ ].
    marked = ["tp.toki.under.cartouche", "tp.syllable.under.framed", "tp.pona.over.cartouche",
              "tp.syllable.over.framed", "tp.jan.cartouche"]
    frame_closes([TOKI, UNDER, PONA, OVER, JAN], marked)
    frame_closes([TOKI, EXT, UNDER, PONA, EXT, OVER], [marked[0], "tp.cartoucheExtension", marked[1], marked[2],
                                                      "tp.cartoucheExtension", marked[3]])
    latin = ["tp.cartoucheStart", marked[0], marked[1], "tp.space.cartouche", marked[2], marked[3], "tp.cartoucheEnd"]
    expect_names("[toki, pona']", latin)
    bars_unbroken("[toki, pona']")
    expect_names("[toki,]", ["tp.cartoucheStart", marked[0], marked[1], "tp.cartoucheEnd"])
    for text, kind in ((cp(START, MOKU, UNDER, END), "under"), (cp(START, SONA, OVER, END), "over")):
        (dot,) = placed_boxes(text, lambda name: "syllable" in name)
        (glyph,) = placed_boxes(text, lambda name: f".{kind}.cartouche" in name)
        clear = dot[3] + 30 <= glyph[1] and dot[1] >= 100 if kind == "under" else dot[1] >= glyph[3] + 30 and dot[3] <= 900
        expect(clear and glyph[0] < dot[0] < dot[2] < glyph[2], f"the {kind} mark {dot} beside the glyph {glyph}")
    # Outside a name the signs stay signs, and the combining marks stay marks.
    expect_names("toki, pona' [jan],", ["tp.toki", "comma", "space", "tp.pona", "quotesingle", "space",
                                         "tp.cartoucheStart", "tp.jan.cartouche", "tp.cartoucheEnd", "comma"])
    expect_names(cp(TOKI, UNDER, START, PONA, END), ["tp.toki", "u10FF00", "tp.cartoucheStart", "tp.pona.cartouche",
                                                     "tp.cartoucheEnd"])


def alternates():
    expect_names(cp(KALA, 0xFE01), ["tp.kala.alt1"])
    expect_names(cp(TOKI, 0xFE01), ["tp.toki", "space"])  # no alternate: unchanged, selector hidden
    expect_names(cp(NI, 0x2190), ["tp.ni.left"])
    expect_names(cp(NI, 0x2193), ["tp.ni"])
    expect_names(cp(NI, 0x2197), ["tp.ni.upright"])
    expect_names(cp(NI, 0xFE01), ["tp.ni.up"])
    sewi = 0xF195A
    expect_names(cp(KALA, sewi, NI), ["tp.kala.alt1", "tp.sewi", "tp.ni"], "ss01")
    expect_names(cp(KALA, sewi, NI), ["tp.kala", "tp.sewi.alt1", "tp.ni"], "ss02")
    expect_names(cp(KALA, sewi), ["tp.kala.alt1", "tp.sewi.alt1"], "cc01")
    expect_names(cp(NI, KALA), ["tp.ni.right", "tp.kala"], "cc02=3")


def random_forms():
    # rand picks among a glyph's forms only where U+FE00 asks, the same way every time.
    text = cp(*[KALA, 0xFE00] * 6 + [NI, 0xFE00] * 6)
    got = [n for n in names(text) if n != "space"]
    expect(all(n.startswith(("tp.kala", "tp.ni")) for n in got) and len(set(got)) > 2, got)
    expect(got == [n for n in names(text) if n != "space"], "not the same twice")
    expect_names(cp(KALA, KALA), ["tp.kala", "tp.kala"])


def latin_words():
    expect_names("toki pona", ["tp.toki", "space", "tp.pona"])
    expect_names("mute mu kijetesantakalu", ["tp.mute", "space", "tp.mu", "space", "tp.kijetesantakalu"])
    # Whole words only: inside or beside other letters, a word stays letters.
    for text in ("tokipona", "xtoki", "tokix", "Toki", "toki2"):
        expect(not any(n.startswith("tp.") for n in names(text)), f"{text}: {names(text)}")
    expect_names("a e, o!", ["tp.a", "space", "tp.e", "comma", "space", "tp.o", "exclam"])
    expect_names("[jan pona]", ["tp.cartoucheStart", "tp.jan.cartouche", "tp.space.cartouche",
                                "tp.pona.cartouche", "tp.cartoucheEnd"])
    expect_names("[x]", ["bracketleft", "x", "bracketright"])
    expect(shape("\u3000")[0]["ax"] == 1000, "full-width space")
    # U+200D between two words stacks them; after letters that are no word it joins nothing.
    expect_names("toki\u200dpona", ["tp.toki.stack.top", "tp.pona.stack.bottom"])
    expect(not any(n.startswith("tp.") for n in names("xtoki\u200dpona")), names("xtoki\u200dpona"))


def key_line_unchanged():
    # A line of key characters and spaces, with no construct, shapes as its characters do
    # one by one: the window's captions, display and pictures stay as they were.
    keys = ([c for c in range(0xF1900, 0xF1989)] + [START, END, EXT, 0xF199C, 0xF199D]
            + list(range(0xF19A0, 0xF19A7)) + [0xF19AE])
    plain = [c for c in keys if c not in (START, END)]
    rng = random.Random(12)
    lines = [cp(*keys), cp(*rng.sample(plain + [0x20] * 40, len(plain) + 40))]
    for line in lines:
        alone = [shape(ch)[0] for ch in line]
        together = shape(line)
        strip = [(g["g"], g["ax"], g["dx"], g["dy"]) for g in together]
        expect(strip == [(g["g"], g["ax"], g["dx"], g["dy"]) for g in alone],
               "a key line shapes otherwise than its characters alone")


def character_map():
    wanted = (set(range(0x20, 0x7F)) | {0x200C, 0x200D} | set(range(0x2190, 0x2194)) | set(range(0x2196, 0x219A))
              | {0x3000} | set(range(0xFE00, 0xFE10)) | set(range(0xF1900, 0xF1989)) | set(range(0xF1990, 0xF19A7))
              | {0xF19AE, 0xF19C0, 0x10FF00, 0x10FF01})
    expect(len(wanted) == 286 and set(cmap) == wanted, f"differs: {sorted(set(cmap) ^ wanted)}")
    tables = {(t.platformID, t.platEncID, t.format): set(t.cmap) for t in font["cmap"].tables}
    expect(tables.get((3, 1, 4)) == {c for c in wanted if c <= 0xFFFF}, "format 4")
    expect(tables.get((3, 10, 12)) == wanted, "format 12")
    expect(tables.get((1, 0, 0)) == set(range(0x20, 0x7F)), "Mac Roman format 0")
    for tag in ("GSUB", "GPOS"):
        for record in font[tag].table.ScriptList.ScriptRecord:
            expect(record.ScriptTag in ("DFLT", "latn"), record.ScriptTag)
    gsub = {r.FeatureTag for r in font["GSUB"].table.FeatureList.FeatureRecord}
    expect(gsub == {"calt", "cc01", "cc02", "ccmp", "cv01", "cv02", "liga", "rand", "rlig", "ss01", "ss02"}, gsub)
    expect({r.FeatureTag for r in font["GPOS"].table.FeatureList.FeatureRecord} == {"mark"}, "GPOS")


def ink_points(name, step=20, dx=0, dy=0):
    """The points of a step-unit grid inside the glyph's outline, moved by (dx, dy)."""
    points = []
    for x in range(-1000, 2000, step):
        for y in range(-400, 1400, step):
            probe = PointInsidePen(glyph_set, (x, y))
            glyph_set[name].draw(probe)
            if probe.getResult():
                points.append((x + dx, y + dy))
    return points


def ni_directions():
    # cc02=n and U+FE0n turn ni clockwise from 1 = up, in 45-degree steps, its own
    # downward form fifth: the arrowhead's ink pulls the glyph's centre of ink its way.
    import math
    for tag in ("cc02", "selector"):
        for n in range(1, 9):
            glyphs = names(cp(NI), f"cc02={n}") if tag == "cc02" else names(cp(NI, 0xFE00 + n))[:1]
            points = ink_points(glyphs[0])
            cx = sum(p[0] for p in points) / len(points) - 500
            cy = sum(p[1] for p in points) / len(points) - 500
            wanted = 90 - 45 * (n - 1)
            off = (math.degrees(math.atan2(cy, cx)) - wanted + 180) % 360 - 180
            expect(abs(off) < 10 and math.hypot(cx, cy) > 20, f"{tag} {n}: {glyphs} points {off:+.0f} degrees off")


# What programs turn off under letter spacing (Chromium: calt and liga; others clig too):
# the structures live in rlig and ccmp, which stay on.
LETTER_SPACED = ("-calt,-liga", "-calt,-liga,-clig")


def structures_letter_spaced():
    L, X, R = 0xF1997, 0xF1999, 0xF1998
    table = [
        (cp(START, TOKI, PONA, END), ["tp.cartoucheStart", "tp.toki.cartouche", "tp.pona.cartouche", "tp.cartoucheEnd"]),
        (cp(TOKI, STACK, PONA), ["tp.toki.stack.top", "tp.pona.stack.bottom"]),
        (cp(TOKI, SCALE, PONA), ["tp.toki.scale.left", "tp.pona.scale.right"]),
        (cp(TOKI, ZWJ, PONA), ["tp.toki.stack.top", "tp.pona.stack.bottom"]),
        (cp(PI, TOKI, LONGPI_EXT, PONA, LONGPI_EXT),
         ["tp.longpi.pi", "tp.toki", "tp.longpi.ext", "tp.pona", "tp.longpi.ext.last"]),
        (cp(0xF192C, L, TOKI, X, R), ["tp.lon.long", "tp.long.start.joined", "tp.toki", "tp.long.ext.last",
                                      "tp.long.end.joined"]),
        (cp(0xF199A, TOKI, 0xF1999, 0xF199B), ["tp.revlong.start", "tp.toki", "tp.revlong.ext", "tp.revlong.end"]),
        (cp(NI, 0x2197), ["tp.ni.upright"]),
        (cp(KALA, 0xFE01), ["tp.kala.alt1"]),
        (cp(START, TOKI, UNDER, END), ["tp.cartoucheStart", "tp.toki.under.cartouche", "tp.syllable.under.framed",
                                       "tp.cartoucheEnd"]),
    ]
    for text, wanted in table:
        for features in ("",) + LETTER_SPACED:
            expect_names(text, wanted, features)
    # The bars stay one stroke, the pair keeps its cell, letter spaced as not.
    for features in LETTER_SPACED:
        for y in (40, 960):
            runs = ink_runs(cp(START, JAN, TOKI, STACK, PONA, END), y, features=features)
            expect(len(runs) == 1, f"{features}: the bar at y {y} is broken: {runs}")


def chains():
    # Three and four glyphs joined share one cell: in thirds along one joiner, a pair in
    # quarters with the third beside or below it, two pairs crossed; no joiner shows.
    S, C = STACK, SCALE
    table = [
        ((TOKI, S, PONA, S, SONA), ["stack3.top", "stack3.mid", "stack3.bottom"]),
        ((TOKI, ZWJ, PONA, S, SONA), ["stack3.top", "stack3.mid", "stack3.bottom"]),
        ((TOKI, C, PONA, C, SONA), ["scale3.left", "scale3.mid", "scale3.right"]),
        ((TOKI, S, PONA, C, SONA), ["quad.tl", "quad.bl", "scale.right"]),
        ((TOKI, C, PONA, S, SONA), ["quad.tl", "quad.tr", "stack.bottom.inset"]),
        ((TOKI, S, PONA, C, SONA, S, MI), ["quad.tl", "quad.bl", "quad.tr", "quad.br"]),
        ((TOKI, C, PONA, S, SONA, C, MI), ["quad.tl", "quad.tr", "quad.bl", "quad.br"]),
    ]
    for codes, forms in table:
        glyphs = [c for c in codes if c not in (S, C, ZWJ)]
        text = cp(*codes)
        wanted = [f"{cmap[g]}.{f}" for g, f in zip(glyphs, forms)]
        for features in ("",) + LETTER_SPACED:
            expect_names(text, wanted, features)
        got = shape(text)
        expect(sum(g["ax"] for g in got) == 1000, f"{wanted}: not one cell: {got}")
        boxes = placed_boxes(text)
        expect(all(b[0] >= 0 and b[2] <= 1000 and b[1] >= 90 and b[3] <= 910 for b in boxes), f"{wanted}: {boxes}")
        for i, a in enumerate(boxes):
            for b in boxes[i + 1:]:
                expect(a[2] < b[0] or b[2] < a[0] or a[3] < b[1] or b[3] < a[1], f"{wanted}: parts overlap: {boxes}")
        # In a name the chain is framed as one cell, the bars unbroken.
        framed = names(cp(START, *codes, END))
        expect(framed[1] == wanted[0] + ".cartouche" and framed[2:-1] == wanted[1:], framed)
        bars_unbroken(cp(START, *codes, END))
    # Latin input: the same chains typed with + and & (the family with the Latin input
    # has them; this font reads U+200D).
    expect_names(cp(TOKI, ZWJ, PONA, ZWJ, SONA), ["tp.toki.stack3.top", "tp.pona.stack3.mid", "tp.sona.stack3.bottom"])
    # A fifth glyph after a full chain stands alone, and the joiner before it has no ink;
    # so has a joiner that joins nothing.
    got = names(cp(TOKI, S, PONA, S, SONA, S, MI))
    expect(got[:3] == ["tp.toki.stack3.top", "tp.pona.stack3.mid", "tp.sona.stack3.bottom"] and got[-1] == "tp.mi", got)
    for text in (cp(TOKI, S, PONA, S, SONA, S, MI), cp(S), cp(C), cp(TOKI, C), cp(C, TOKI), cp(TOKI, S, 0x20, PONA)):
        stray = [g for g in shape(text) if g["g"].startswith("tp.joiner")]
        expect(all(g["ax"] == 0 and contours(g["g"]) == 0 for g in stray), f"a joiner shows: {stray}")


def other_spellings():
    expect_names("ali ale", ["tp.ale", "space", "tp.ale"])
    expect_names("[ali]", ["tp.cartoucheStart", "tp.ale.cartouche", "tp.cartoucheEnd"])
    expect_names("alin", ["a", "l", "i", "n"])


def framed_latin():
    # Latin letters in a name take framed forms: the frame closes round "Sonja", alone or
    # after a glyph and a space; outside a name the letters stay as they are.
    text = cp(START) + "Sonja" + cp(END)
    expect_names(text, ["tp.cartoucheStart"] + [f"tp.{c}.cartouche" for c in "Sonja"] + ["tp.cartoucheEnd"])
    bars_unbroken(text)
    bars_unbroken(cp(START, JAN, 0x20) + "Sonja" + cp(END))
    # The letters stand clear of the bars, on one baseline, and keep the stroke.
    boxes = placed_boxes(text, lambda name: name.endswith(".cartouche"))
    expect(all(b[1] >= 110 and b[3] <= 890 for b in boxes), f"letters into the bars: {boxes}")
    expect_names("Sonja", ["S", "o", "n", "j", "a"])
    expect_names("[x]", ["bracketleft", "x", "bracketright"])


def variant_tags():
    # The registered tags pick what the first ones did.
    for registered, first, text in (("cv01=1", "cc01=1", cp(KALA, 0xF195A)), ("cv02=3", "cc02=3", cp(NI))):
        expect(names(text, registered) == names(text, first) != names(text), f"{registered}: {names(text, registered)}")

    # Their names are what programs show, and the font says who made it and under what
    # licence, with a vendor ID of its own.
    labels = {}
    for record in font["GSUB"].table.FeatureList.FeatureRecord:
        params = record.Feature.FeatureParams
        if record.FeatureTag in ("cv01", "cv02") and params is not None:
            labels[record.FeatureTag] = font["name"].getDebugName(params.FeatUILabelNameID)
    expect(labels == {"cv01": "Alternate forms", "cv02": "Direction of ni"}, labels)
    name = font["name"]
    expect(name.getDebugName(14) == "https://opensource.org/license/mit" and name.getDebugName(9), "licence URL, designer")
    expect(font["OS/2"].achVendID == "VLMR", font["OS/2"].achVendID)


CASES = {
    "latin_words": latin_words,
    "cartouche_1": lambda: frame_closes([TOKI]),
    "cartouche_2": lambda: frame_closes([TOKI, PONA]),
    "cartouche_5": lambda: frame_closes([JAN, SONA, MI, KALA, 0xF199C]),
    "cartouche_joined": lambda: frame_closes(
        [JAN, TOKI, STACK, PONA, SONA, SCALE, MI],
        ["tp.jan.cartouche", "tp.toki.stack.top.cartouche", "tp.pona.stack.bottom.inset",
         "tp.sona.scale.left.cartouche", "tp.mi.scale.right"]),
    "cartouche_broken": cartouche_broken_cases,
    "cartouche_extensions": cartouche_with_extensions,
    "stacking_joiner": joined(STACK, "stack.top", "stack.bottom"),
    "zero_width_joiner": joined(ZWJ, "stack.top", "stack.bottom"),
    "scaling_joiner": joined(SCALE, "scale.left", "scale.right"),
    "joined_forms_in_their_halves": joined_forms_in_their_halves,
    "joined_forms_keep_counters": joined_forms_keep_counters,
    "stacked_under_long_bars": stacked_under_long_bars,
    "zwnj_keeps_apart": zwnj_keeps_apart,
    "alternates": alternates,
    "ni_directions": ni_directions,
    "random_forms": random_forms,
    "long_pi": long_pi,
    "long_glyphs": reverse_long_glyph,
    "long_glyphs_own_stroke": long_glyphs_own_stroke,
    "syllable_marks": syllable_marks,
    "key_line_unchanged": key_line_unchanged,
    "character_map": character_map,
    "structures_letter_spaced": structures_letter_spaced,
    "chains": chains,
    "other_spellings": other_spellings,
    "framed_latin": framed_latin,
    "variant_tags": variant_tags,
}


def main():
    fontcases.run(CASES, sys.argv[2:])


if __name__ == "__main__":
    main()
