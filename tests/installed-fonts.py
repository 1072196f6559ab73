#!/usr/bin/python3
"""The families installed for other programs, as those programs see them.

usage: installed-fonts.py OWN.otf LATIN.otf UCSUR.otf ARTEFACTS [CASE ...]

OWN is the program's nasin-nanpa, LATIN "Velomarin Sitelen Pona" and UCSUR "Velomarin
Sitelen Pona UCSUR" (each with its .woff2 beside it). Shaping is HarfBuzz's hb-shape,
wrapping Pango's pango-view, coverage fontconfig's fc-validate, and the sanitizer is the
one browsers use. Pictures go to ARTEFACTS, for a person to look at.
"""
import io
import json
import logging
import os
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont
from PIL import Image, ImageDraw, ImageFont

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fontcases  # noqa: E402
from fontcases import expect  # noqa: E402

OWN, LATIN, UCSUR, ARTEFACTS = sys.argv[1:5]
os.makedirs(ARTEFACTS, exist_ok=True)
ZWJ = "\u200d"


def shape(font, text, features=""):
    args = ["hb-shape", "--output-format=json", font, text] + ([f"--features={features}"] if features else [])
    return json.loads(subprocess.run(args, check=True, capture_output=True, text=True).stdout)


def names(font, text, features=""):
    return [g["g"] for g in shape(font, text, features)]


def glyphs_only(got):
    return [n for n in got if n != "space"]


# The Latin input: text, features, the glyphs it shapes to (spaces left out).
SYNTAX = [
    ("toki pona li pona.", "", ["tp.toki", "tp.pona", "tp.li", "tp.pona", "period"]),
    # Sentence case, and what stays letters: all capitals, inner capitals, ss03.
    ("Toki pona. Mi moku", "", ["tp.toki", "tp.pona", "period", "tp.mi", "tp.moku"]),
    ("TOKI tOki", "", ["T", "O", "K", "I", "t", "O", "k", "i"]),
    ("Toki", "ss03", ["tp.caps.T", "o", "k", "i"]),
    # Names: spaces, _ and nothing between the words.
    ("[jan pona]", "", ["tp.cartoucheStart", "tp.jan.cartouche", "tp.space.cartouche", "tp.pona.cartouche",
                        "tp.cartoucheEnd"]),
    ("[sona_ona_nasin]", "", ["tp.cartoucheStart", "tp.sona.cartouche", "tp.ona.cartouche", "tp.nasin.cartouche",
                              "tp.cartoucheEnd"]),
    ("[sonaonanasin]", "", ["tp.cartoucheStart", "tp.sona.cartouche", "tp.ona.cartouche", "tp.nasin.cartouche",
                            "tp.cartoucheEnd"]),
    ("[jan\u00a0pona]", "", ["tp.cartoucheStart", "tp.jan.cartouche", "tp.uni00A0.cartouche",
                             "tp.pona.cartouche", "tp.cartoucheEnd"]),
    # Joiners between two glyph words only.
    ("toki+pona", "", ["tp.toki.scale.left", "tp.pona.scale.right"]),
    ("toki&pona", "", ["tp.toki.stack.top", "tp.pona.stack.bottom"]),
    ("toki" + ZWJ + "pona", "", ["tp.toki.stack.top", "tp.pona.stack.bottom"]),
    ("xtoki" + ZWJ + "pona", "", ["x", "t", "o", "k", "i", "p", "o", "n", "a"]),
    ("1+2 R&D a_b", "", ["one", "plus", "two", "R", "ampersand", "D", "tp.a", "underscore", "b"]),
    ("toki + pona", "", ["tp.toki", "plus", "tp.pona"]),
    # Long glyphs and long pi: each glyph of a run takes its bar in, so that letter spacing
    # moves the bar with it.
    ("toki{pona_sona}", "", ["tp.toki", "tp.long.start", "tp.pona.bar.under", "tp.sona.bar.under", "tp.long.end"]),
    ("pi{toki pona}", "", ["tp.longpi.pi", "tp.toki.bar.under", "tp.pona.bar.under.last"]),
    ("x{pona}", "", ["x", "braceleft", "tp.pona", "braceright"]),
    # The run ends at }: what follows keeps its space and takes no stroke.
    ("pi{toki} ni toki{pona} mi", "", ["tp.longpi.pi", "tp.toki.bar.under.last", "tp.ni", "tp.toki",
                                       "tp.long.start", "tp.pona.bar.under", "tp.long.end", "tp.mi"]),
    # ni's directions, alternates, the ideographic space.
    ("ni> ni< ni^ niv ni^> niv<", "", ["tp.ni.right", "tp.ni.left", "tp.ni.up", "tp.ni", "tp.ni.upright",
                                       "tp.ni.downleft"]),
    ("nivo ni>x", "", ["n", "i", "v", "o", "tp.ni", "greater", "x"]),
    ("kala#1 ni#1 toki#1", "", ["tp.kala.alt1", "tp.ni.up", "tp.toki", "numbersign", "one"]),
    ("zz", "", ["ideographicspace"]),
    # Syllable marks in a name; outside one , and ' stay signs. lon runs its own stroke.
    ("[jan, sona'] a, e'", "", ["tp.cartoucheStart", "tp.jan.under.cartouche", "tp.syllable.under.framed",
                                "tp.space.cartouche", "tp.sona.over.cartouche", "tp.syllable.over.framed",
                                "tp.cartoucheEnd", "tp.a", "comma", "tp.e", "quotesingle"]),
    # UCSUR long glyphs and long pi keep one extension a glyph (the Latin input adds none).
    ("\U000F1997\U000F196C\U000F1999\U000F1998 \U000F194D\U000F196C\U000F1994\U000F1954\U000F1994", "",
     ["tp.long.start", "tp.toki.bar.under", "tp.long.end", "tp.longpi.pi", "tp.toki.bar.under",
      "tp.pona.bar.under.last"]),
    # A glyph running its own stroke takes the inkless start and end pieces in as well.
    ("lon{toki_pona}", "", ["tp.lon.long", "tp.toki.bar.under", "tp.pona.bar.under.last"]),
    # Chains of joiners; ali, the other spelling of ale; a name in Latin letters, framed.
    ("toki+pona+sona mi&sina+ona", "", ["tp.toki.scale3.left", "tp.pona.scale3.mid", "tp.sona.scale3.right",
                                        "tp.mi.quad.tl", "tp.sina.quad.bl", "tp.ona.scale.right"]),
    ("ali [ali]", "", ["tp.ale", "tp.cartoucheStart", "tp.ale.cartouche", "tp.cartoucheEnd"]),
    ("[Sonja] [Émile] [sic]", "", ["tp.cartoucheStart", "tp.S.cartouche", "tp.o.cartouche", "tp.n.cartouche",
                                   "tp.j.cartouche", "tp.a.cartouche", "tp.cartoucheEnd", "tp.cartoucheStart",
                                   "tp.Eacute.cartouche", "tp.m.cartouche", "tp.i.cartouche", "tp.l.cartouche",
                                   "tp.e.cartouche", "tp.cartoucheEnd", "bracketleft", "s", "i", "c", "bracketright"]),
    # Turning liga off keeps the words that are English words too as letters, and only them.
    ("mi open e a", "-liga", ["tp.mi", "o", "p", "e", "n", "e", "a"]),
    ("mi open e a", "-liga,-clig", ["m", "i", "o", "p", "e", "n", "e", "a"]),
]


def latin_syntax():
    failures = []
    for text, features, wanted in SYNTAX:
        got = glyphs_only(names(LATIN, text, features))
        if got != wanted:
            failures.append(f"{text!r} {features}: {got}")
    expect(not failures, "; ".join(failures))


def ucsur_family():
    # English stays letters; UCSUR characters and their joiners are glyphs as in nasin-nanpa.
    text = "I have a cat, open it. Toki [o] toki+pona zz"
    got = names(UCSUR, text)
    expect(not [n for n in got if n.startswith("tp.") or n == "ideographicspace"], f"{text!r}: {got}")
    ucsur = "\U000F196C\U000F1995\U000F1954 \U000F1990\U000F1911\U000F1991"
    expect(glyphs_only(names(UCSUR, ucsur)) == ["tp.toki.stack.top", "tp.pona.stack.bottom", "tp.cartoucheStart",
                                                "tp.jan.cartouche", "tp.cartoucheEnd"], names(UCSUR, ucsur))
    gsub = {r.FeatureTag for r in TTFont(UCSUR)["GSUB"].table.FeatureList.FeatureRecord}
    expect("liga" not in gsub and "clig" not in gsub, f"word ligatures in the UCSUR family: {gsub}")


def fontconfig_environment(scratch):
    fonts = os.path.join(scratch, "fonts")
    os.makedirs(fonts)
    for path in [weight_file(f, w) for f in (LATIN, UCSUR) for w in WEIGHTS]:
        os.symlink(os.path.abspath(path), os.path.join(fonts, os.path.basename(path)))
    conf = os.path.join(scratch, "fonts.conf")
    with open(conf, "w") as f:
        f.write('<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>'
                '<include ignore_missing="yes">/etc/fonts/fonts.conf</include>'
                f'<dir>{fonts}</dir><cachedir>{scratch}/cache</cachedir></fontconfig>')
    return dict(os.environ, FONTCONFIG_FILE=conf, HOME=scratch)


WEIGHTS = ("Light", "Regular", "Bold")


def weight_file(regular, weight):
    """The file of a family's weight: Regular is the family's own name, the others add theirs."""
    return regular if weight == "Regular" else regular.replace(".otf", f"-{weight}.otf")


def runs_of_dark(row):
    runs, start = [], None
    for x, value in enumerate(row + [255]):
        if value < 128 and start is None:
            start = x
        elif value >= 128 and start is not None:
            runs.append((start, x - 1))
            start = None
    return runs


def dark_rows(picture):
    image = Image.open(picture).convert("L")
    width, height = image.size
    return [[image.getpixel((x, y)) for x in range(width)] for y in range(height)]


def bars_closed(picture, where, sides=("top", "bottom")):
    """The picture holds one structure: its bar at each of sides (the top and bottom of a
    frame, the bottom of a long glyph, the top of a reverse one) one dark run from end to
    end, as wide as the ink but for the rounded corners."""
    rows = dark_rows(picture)
    inked = [y for y, row in enumerate(rows) if min(row) < 128]
    columns = [x for x in range(len(rows[0])) if any(rows[y][x] < 128 for y in inked)]
    expect(inked and columns, f"{where}: no ink")
    ink_width = columns[-1] - columns[0] + 1
    top, bottom = inked[0], inked[-1]
    bands = {"top": range(top, top + (bottom - top) // 8), "bottom": range(bottom - (bottom - top) // 8, bottom + 1)}
    for side in sides:
        longest = max((b - a + 1 for y in bands[side] for a, b in runs_of_dark(rows[y])), default=0)
        expect(longest >= 0.85 * ink_width, f"{where}: the {side} bar's longest run is {longest} of {ink_width} px")


def ink_width(picture):
    image = Image.open(picture).convert("L")
    columns = [x for x in range(image.size[0]) if any(image.getpixel((x, y)) < 128 for y in range(image.size[1]))]
    return columns[-1] - columns[0] + 1 if columns else 0


# The structures letter spacing must leave whole, spaced by 0.2 em (twice what writers
# space headings by): a name (one with a joined pair, one with a chain of three), a long
# glyph, long pi, a reverse long glyph and a glyph running its own stroke, each with the
# bars that must stay one stroke. And a stacked pair, spaced by 0.1 em, which must keep
# its cell.
TOKI, PONA, SONA = "\U000F196C", "\U000F1954", "\U000F1961"
SPACED = [
    ("name", f"\U000F1990\U000F1911{TOKI}{PONA}{SONA}\U000F1991", ("top", "bottom")),
    ("name-pair", f"\U000F1990\U000F1911{TOKI}\U000F1995{PONA}\U000F1991", ("top", "bottom")),
    ("name-chain", f"\U000F1990{TOKI}\U000F1996{PONA}\U000F1996{SONA}\U000F1911\U000F1991", ("top", "bottom")),
    ("name-extended", f"\U000F1990\U000F1911\U000F1992{TOKI}\U000F1995{PONA}\U000F1992{SONA}\U000F1992\U000F1991",
     ("top", "bottom")),
    ("long", f"\U000F1997{TOKI}\U000F1999{PONA}\U000F1999{SONA}\U000F1999\U000F1998", ("bottom",)),
    ("long-pi", f"\U000F194D{TOKI}\U000F1994{PONA}\U000F1994{SONA}\U000F1994", ("bottom",)),
    ("reverse-long", f"\U000F199A{TOKI}\U000F1999{PONA}\U000F1999\U000F199B", ("top",)),
    ("own-stroke", f"\U000F192C\U000F1997{TOKI}\U000F1999{PONA}\U000F1999\U000F1998", ("bottom",)),
]
SPACING, PAIR_SPACING = 0.2, 0.1
SPACED_PAIR = f"{TOKI}\U000F1995{PONA}"
SIZE = 48


def letter_spaced(program, shoot):
    """shoot(text, spacing in em, picture) draws the text so; every structure of SPACED
    must keep its bars, and the pair its cell, in the pictures kept in ARTEFACTS."""
    failures = []
    for label, text, sides in SPACED:
        shot = os.path.join(ARTEFACTS, f"{program}-letter-spaced-{label}.png")
        shoot(text, SPACING, shot)
        try:
            bars_closed(shot, f"{program}, {label} spaced by {SPACING} em", sides)
        except AssertionError as error:
            failures.append(str(error))
    shot = os.path.join(ARTEFACTS, f"{program}-letter-spaced-pair.png")
    shoot(SPACED_PAIR, PAIR_SPACING, shot)
    pair = ink_width(shot)
    if not 0 < pair <= 1.1 * SIZE:
        failures.append(f"{program}: the stacked pair is {pair} px wide, more than its cell")
    expect(not failures, "; ".join(failures))


def chromium_letter_spaced():
    # Chromium turns calt and liga off under letter spacing, and spaces every character:
    # the structures stay whole in the WOFF2 font, the pair one cell with no joiner mark.
    with tempfile.TemporaryDirectory() as scratch:
        def shoot(text, spacing, shot):
            page = os.path.join(scratch, "page.html")
            with open(page, "w", encoding="utf-8") as f:
                f.write('<!doctype html><meta charset="utf-8"><style>@font-face{font-family:V;src:url("file://'
                        + os.path.abspath(UCSUR.replace(".otf", ".woff2")) + '")}body{margin:20px;background:#fff}'
                        f'p{{font:{SIZE}px V;letter-spacing:{spacing}em;margin:0}}</style><p>{text}</p>')
            args = ["chromium", "--headless", "--disable-gpu", "--hide-scrollbars", "--window-size=600,160",
                    f"--user-data-dir={scratch}/profile", f"--screenshot={shot}", "file://" + page]
            if os.geteuid() == 0:
                args.insert(1, "--no-sandbox")  # Chromium refuses to run as root with its sandbox
            subprocess.run(args, check=True, capture_output=True, timeout=120)
        letter_spaced("chromium", shoot)


def pango_letter_spaced():
    with tempfile.TemporaryDirectory() as scratch:
        env = fontconfig_environment(scratch)

        def shoot(text, spacing, shot):
            # letter_spacing is in 1024ths of a point; pango-view sets 72 dpi, so a point is a pixel.
            markup = f'<span letter_spacing="{int(spacing * SIZE * 1024)}">{text}</span>'
            subprocess.run(["pango-view", "-q", "--markup", "--dpi=72", f"--font=Velomarin Sitelen Pona UCSUR {SIZE}",
                            "-t", markup, "-o", shot], check=True, env=env)
        letter_spaced("pango", shoot)


def mixed_names():
    # Glyph words and Latin letters in one name: typed in the Latin family ([jan Sonja],
    # two Latin words too) and as UCSUR text in the UCSUR family, all framed, and drawn by
    # Pango in one closed frame. A name that never closes frames nothing.
    framed = ["tp.cartoucheStart", "tp.jan.cartouche", "tp.space.cartouche", "tp.S.cartouche", "tp.o.cartouche",
              "tp.n.cartouche", "tp.j.cartouche", "tp.a.cartouche", "tp.cartoucheEnd"]
    ucsur = "\U000F1990\U000F1911 Sonja\U000F1991"
    for font, text in ((LATIN, "[jan Sonja]"), (UCSUR, ucsur)):
        expect(names(font, text) == framed, f"{os.path.basename(font)} {text!r}: {names(font, text)}")
    got = names(LATIN, "[Sonja Lang] li")
    expect(got[-3:] == ["tp.cartoucheEnd", "space", "tp.li"] and all(n.endswith(".cartouche") for n in got[1:-3]), got)
    # A syllable mark on a glyph word before the letters.
    got = names(LATIN, "[jan, Sonja]")
    expect(got[1:3] == ["tp.jan.under.cartouche", "tp.syllable.under.framed"] and got[-1] == "tp.cartoucheEnd"
           and all(n.endswith(".cartouche") for n in got[3:-1]), got)
    got = names(LATIN, "[Sonja li pona")
    expect(not [n for n in got if n.endswith(".cartouche")], f"an unclosed name framed: {got}")
    with tempfile.TemporaryDirectory() as scratch:
        env = fontconfig_environment(scratch)
        for family, text, label in (("Velomarin Sitelen Pona", "[jan Sonja]", "latin"),
                                    ("Velomarin Sitelen Pona UCSUR", ucsur, "ucsur")):
            shot = os.path.join(ARTEFACTS, f"pango-mixed-name-{label}.png")
            subprocess.run(["pango-view", "-q", "--dpi=72", f"--font={family} {SIZE}", "-t", text, "-o", shot],
                           check=True, env=env)
            bars_closed(shot, f"Pango, {text!r} in {family}")


def weights():
    # Light, Regular and Bold of both families, found by fontconfig under one family name,
    # and Pango's bold is the Bold face: its ink as the Bold file's own, heavier than
    # Regular's by a fifth at least (a faked bold would be Regular's outline smeared).
    for regular, family in ((LATIN, "Velomarin Sitelen Pona"), (UCSUR, "Velomarin Sitelen Pona UCSUR")):
        styles = []
        for weight in WEIGHTS:
            out = subprocess.run(["fc-query", "-f", "%{family[0]}|%{style}|%{weight}\n", weight_file(regular, weight)],
                                 check=True, capture_output=True, text=True).stdout.split("|")
            styles.append((out[0], weight in out[1].split(","), int(out[2])))
        expect([s[:2] for s in styles] == [(family, True)] * 3 and styles[0][2] < styles[1][2] < styles[2][2],
               f"{family}: {styles}")
    text = "\U000F1900\U000F1901\U000F196C\U000F1954 toki"
    with tempfile.TemporaryDirectory() as scratch:
        env = fontconfig_environment(scratch)
        ink = {}
        for label, font in (("regular", "Velomarin Sitelen Pona UCSUR 40"), ("bold", "Velomarin Sitelen Pona UCSUR Bold 40")):
            shot = os.path.join(ARTEFACTS, f"pango-{label}.png")
            subprocess.run(["pango-view", "-q", "--dpi=72", f"--font={font}", "-t", text, "-o", shot], check=True, env=env)
            ink[label] = darkness(shot)
        own = os.path.join(ARTEFACTS, "hb-view-bold.png")
        subprocess.run(["hb-view", "--font-size=40", "-o", own, weight_file(UCSUR, "Bold"), text], check=True)
        ratio = ink["bold"] / ink["regular"]
        expect(ratio >= BOLDER, f"Pango's bold has {ratio:.2f} times Regular's ink")
        expect(abs(ink["bold"] / darkness(own) - 1) < 0.03, f"Pango's bold is not the Bold face: {ink['bold']} vs {darkness(own)}")


# The glyphs writers took for one another at 12 pixels an em: code points (with a selector)
# of each pair. Their rasters, as hb-view draws them, differ in at least DISTINCT of the
# pixels either inks; in nasin-nanpa epiku and ni pointing up share all but a sixth.
LOOK_ALIKES = [("\U000F1983", "\U000F193F"), ("\U000F1983", "\U000F1941\uFE01"), ("\U000F193F", "\U000F1941\uFE01"),
               ("\U000F1987", "\U000F1937")]
DISTINCT = 0.3


def raster(font, text, size):
    with tempfile.NamedTemporaryFile(suffix=".png") as png:
        subprocess.run(["hb-view", f"--font-size={size}", "--margin=2", "-o", png.name, font, text], check=True)
        image = Image.open(png.name).convert("L")
        image.load()
    return image


def distinct_at_12_px():
    for font in (LATIN, UCSUR):
        for a, b in LOOK_ALIKES:
            ra, rb = raster(font, a, 12), raster(font, b, 12)
            width, height = max(ra.width, rb.width), max(ra.height, rb.height)

            def dark(image, x, y):
                return x < image.width and y < image.height and image.getpixel((x, y)) < 160
            inked = differing = 0
            for y in range(height):
                for x in range(width):
                    da, db = dark(ra, x, y), dark(rb, x, y)
                    inked += da or db
                    differing += da != db
            share = differing / inked
            expect(share >= DISTINCT, f"{os.path.basename(font)}: U+{ord(a[0]):X} and U+{ord(b[0]):X} differ in "
                                      f"{share:.0%} of their pixels at 12 px")
    # The proofs for a person: the look-alikes and the dense glyphs at 12, 16 and 24 px, and
    # every key glyph at those sizes in the UCSUR family and in the program's own font.
    proof = "".join(a + b + " " for a, b in LOOK_ALIKES) + "\U000F1901\U000F1980\U000F19A2\U000F1910 \U000F1900\U000F1944\U000F1986\U000F195E"
    keys = [chr(c) for c in list(range(0xF1900, 0xF1989)) + list(range(0xF19A0, 0xF19A7)) + [0xF19AE]]
    every = "\n".join("".join(keys[i:i + 36]) for i in range(0, len(keys), 36))
    for size in (12, 16, 24):
        raster(UCSUR, proof, size).save(os.path.join(ARTEFACTS, f"small-sizes-{size}.png"))
        for label, font in (("ucsur", UCSUR), ("nasin-nanpa", OWN)):
            raster(font, every, size).save(os.path.join(ARTEFACTS, f"key-glyphs-{label}-{size}.png"))


def ucsur_upright_forms():
    # In the UCSUR family a, o, n and sina stand upright, and ss04 gives the diagonal forms
    # back; the Latin family keeps nasin-nanpa's.
    text = "\U000F1900\U000F1944\U000F1986\U000F195E"
    expect(names(UCSUR, text) == ["tp.a", "tp.o", "tp.n", "tp.sina"], names(UCSUR, text))
    expect(names(UCSUR, text, "ss04") == ["tp.a.diagonal", "tp.o.diagonal", "tp.n.diagonal", "tp.sina.diagonal"],
           names(UCSUR, text, "ss04"))
    own = TTFont(OWN).getGlyphSet()
    ucsur = TTFont(UCSUR).getGlyphSet()
    for name in ("tp.a", "tp.o", "tp.n", "tp.sina"):
        expect(outline(ucsur, name + ".diagonal") == outline(own, name) != outline(ucsur, name), f"{name}")
    gasp = TTFont(UCSUR)["gasp"].gaspRange
    expect(gasp.get(0xFFFF, 0) & 0x0F == 0x0F, f"gasp {gasp}")


def joined_halves():
    # Each half of a pair alone at least 40 % of the em wide side by side, and tall stacked,
    # both in one cell with a gap between them, for the pairs of the program's own
    # joined-pair test; in a name the stacked halves keep clear of the frame's bars.
    from fontTools.pens.boundsPen import BoundsPen
    for font in (LATIN, UCSUR):
        glyph_set = TTFont(font).getGlyphSet()
        for a, b in (("toki", "pona"), ("mi", "moku"), ("nanpa", "ijo")):
            boxes = []
            for name, dx in ((f"tp.{a}.scale.left", 0), (f"tp.{b}.scale.right", 1000)):
                pen = BoundsPen(glyph_set)
                glyph_set[name].draw(pen)
                boxes.append((pen.bounds[0] + dx, pen.bounds[2] + dx))
            (l0, l1), (r0, r1) = boxes
            expect(min(l1 - l0, r1 - r0) >= 400 and l0 >= 0 and r1 <= 1000 and r0 - l1 >= 40,
                   f"{os.path.basename(font)}: {a}+{b} halves at x {boxes}")
            for top, bottom, low, high in (("stack.top", "stack.bottom", 0, 1000),
                                           ("stack.top.cartouche", "stack.bottom.cartouche", 90, 910)):
                boxes = []
                for name in (f"tp.{a}.{top}", f"tp.{b}.{bottom}"):
                    pen = BoundsPen(glyph_set)
                    glyph_set[name].draw(pen)
                    boxes.append((pen.bounds[1], pen.bounds[3]))
                (t0, t1), (b0, b1) = boxes
                if top == "stack.top":
                    # 400 units tall, or as tall as the glyph itself where it is shorter.
                    for (y0, y1), word in zip(boxes, (a, b)):
                        pen = BoundsPen(glyph_set)
                        glyph_set[f"tp.{word}"].draw(pen)
                        own = pen.bounds[3] - pen.bounds[1]
                        expect(y1 - y0 >= min(400, own - 1), f"{os.path.basename(font)}: {a}/{b} halves at y {boxes}, {word} {own:.0f}")
                else:
                    # The framed forms draw the bars too: their ink between them is what counts.
                    boxes = [inner_ink(glyph_set, n) for n in (f"tp.{a}.{top}", f"tp.{b}.{bottom}")]
                    (t0, t1), (b0, b1) = boxes
                expect(b0 >= low and t1 <= high and t0 - b1 >= 40, f"{os.path.basename(font)}: {a}/{b} {top} at y {boxes}")


def inner_ink(glyph_set, name):
    """The y extent of a framed glyph's contours that are not the frame's bars (y 0..80, 920..1000)."""
    from fontTools.pens.boundsPen import BoundsPen
    low, high = None, None
    for contour in closed_contours(outline(glyph_set, name)):
        pen = BoundsPen(glyph_set)
        for op, args in contour:
            getattr(pen, op)(*args)
        if pen.bounds and not (pen.bounds[1] >= 920 or pen.bounds[3] <= 80):
            low = pen.bounds[1] if low is None else min(low, pen.bounds[1])
            high = pen.bounds[3] if high is None else max(high, pen.bounds[3])
    return low, high


def closed_contours(value):
    contour = []
    for op, args in value:
        contour.append((op, args))
        if op in ("closePath", "endPath"):
            yield contour
            contour = []


def outline(glyph_set, name):
    from fontTools.pens.recordingPen import RecordingPen
    pen = RecordingPen()
    glyph_set[name].draw(pen)
    return pen.value


# Bold's ink over Regular's in the same text: the strokes are 1.3 times as wide.
BOLDER = 1.2


def darkness(picture):
    image = Image.open(picture).convert("L")
    return sum(255 - v for v in image.getdata())


def pango_wrap():
    # A narrow paragraph breaks around the name, never inside it: each line's framed run
    # starts with a start piece and ends with an end piece.
    order = TTFont(LATIN).getGlyphOrder()
    with tempfile.TemporaryDirectory() as scratch:
        env = fontconfig_environment(scratch)
        for width in (120, 200, 250):
            layout = os.path.join(scratch, "layout.json")
            picture = os.path.join(ARTEFACTS, f"wrap-{width}.png")
            subprocess.run(["pango-view", "-q", f"--width={width}", "--wrap=word", "--font=Velomarin Sitelen Pona 30",
                            "-t", "jan [sona_ona_nasin_jan_a] li pona", "-o", picture, f"--serialize-to={layout}"],
                           check=True, env=env)
            lines = json.load(open(layout))["output"]["lines"]
            expect(len(lines) > 1, f"width {width}: not wrapped")
            framed_lines = 0
            for line in lines:
                glyphs = [order[g["glyph"]] for run in line["runs"] for g in run["glyphs"] if g["glyph"] < len(order)]
                framed = [i for i, n in enumerate(glyphs) if n.startswith("tp.cartouche") or n.endswith(".cartouche")]
                if framed:
                    framed_lines += 1
                    run = glyphs[framed[0]:framed[-1] + 1]
                    expect(run[0] == "tp.cartoucheStart" and run[-1] == "tp.cartoucheEnd"
                           and len(run) == len(framed), f"width {width}: a line holds {glyphs}")
            expect(framed_lines == 1, f"width {width}: the name spans {framed_lines} lines")


def coverage():
    # The sheet of the Latin beyond ASCII, for a person to look at.
    rows = [range(0xA0, 0xE0), range(0xE0, 0x120), range(0x120, 0x160), range(0x160, 0x180),
            [0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026,
             0x2030, 0x2039, 0x203A, 0x20AC, 0x2122, 0x2212, 0x192, 0x2C6, 0x2C7, 0x2D8, 0x2D9, 0x2DA, 0x2DB,
             0x2DC, 0x2DD]]
    sheet = Image.new("L", (2000, 80 * len(rows) + 20), 255)
    draw = ImageDraw.Draw(sheet)
    face = ImageFont.truetype(LATIN, 48)
    for i, row in enumerate(rows):
        draw.text((10, 70 + 80 * i), "".join(chr(c) for c in row), font=face, fill=0, anchor="ls")
    sheet.save(os.path.join(ARTEFACTS, "latin-sheet.png"))
    for font in (LATIN, UCSUR):
        for language in ("de", "en", "fr", "es", "pl", "cs"):
            out = subprocess.run(["fc-validate", "-l", language, font], capture_output=True, text=True).stdout
            expect("Satisfy the coverage" in out, out.strip())


# The code points of the sitelen pona block that the fonts carry (docs/font.md says what
# each is and which are uncertain): first, last, whether each draws ink alone.
UCSUR_BLOCK = [
    (0xF1900, 0xF1988, True),   # the words, a .. ku
    (0xF1990, 0xF1994, True),   # cartouche start, end, extension; long pi's start, extension
    (0xF1995, 0xF1996, False),  # the joiners: one that joins nothing draws nothing
    (0xF1997, 0xF199F, True),   # long glyphs' pieces, middle dot, colon, corner brackets
    (0xF19A0, 0xF19A6, True),   # pake, apeja, majuna, powe, linluwi, kiki, su
    (0xF19AE, 0xF19AE, True),   # nja
    (0xF19C0, 0xF19C0, True),   # the full stop
    (0xFE00, 0xFE0F, False),    # the variation selectors
]


def ucsur_coverage():
    # Every code point of the list is mapped in the program's font and both families, and
    # shapes alone to a glyph of the font (no .notdef), with ink unless it is a joiner or
    # a selector.
    from fontTools.pens.boundsPen import BoundsPen
    failures = []
    for font in (OWN, LATIN, UCSUR):
        tt = TTFont(font)
        cmap, glyph_set = tt.getBestCmap(), tt.getGlyphSet()

        def inked(name):
            pen = BoundsPen(glyph_set)
            glyph_set[name].draw(pen)
            return pen.bounds is not None
        for first, last, ink in UCSUR_BLOCK:
            for cp in range(first, last + 1):
                got = names(font, chr(cp)) if cp in cmap else []
                if not got or ".notdef" in got or any(inked(n) for n in got) != ink:
                    failures.append(f"{os.path.basename(font)} U+{cp:X}: {got or 'not mapped'}")
    expect(not failures, "; ".join(failures))


def baseline():
    # Flat-footed accented capitals on one baseline beside DejaVu Sans at 48 pixels: the
    # lowest inked row of each within one pixel of the other's.
    dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    image = Image.new("L", (900, 120), 255)
    draw = ImageDraw.Draw(image)
    text = "ÉÎÑŁŻĦ"
    ours, theirs = ImageFont.truetype(LATIN, 48), ImageFont.truetype(dejavu, 48)
    draw.text((10, 80), text, font=ours, fill=0, anchor="ls")
    split = 20 + int(draw.textlength(text, font=ours))
    draw.text((split, 80), text, font=theirs, fill=0, anchor="ls")
    image.save(os.path.join(ARTEFACTS, "baseline.png"))

    def lowest(x0, x1):
        rows = [y for y in range(image.height) if any(image.getpixel((x, y)) < 128 for x in range(x0, x1))]
        return max(rows)
    a, b = lowest(0, split - 5), lowest(split, image.width)
    expect(abs(a - b) <= 1, f"baselines {a} and {b}")


def embedded_metrics():
    # The program's own font keeps the metrics its pictures are laid out by.
    font = TTFont(OWN)
    hhea, os2 = font["hhea"], font["OS/2"]
    got = ((hhea.ascent, hhea.descent, hhea.lineGap), (os2.version, os2.usWinAscent, os2.usWinDescent),
           (os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap), (os2.usWeightClass, os2.usWidthClass, os2.fsType),
           font["hmtx"][font.getBestCmap()[0x20]][0], font["head"].unitsPerEm)
    expect(got == ((1000, -386, 0), (4, 1000, 386), (1000, 0, 0), (400, 5, 0), 500, 1000), f"{got}")


def installed_metrics():
    for path in (LATIN, UCSUR):
        font = TTFont(path)
        hhea, os2, head = font["hhea"], font["OS/2"], font["head"]
        label = os.path.basename(path)
        expect((hhea.ascent, hhea.descent, hhea.lineGap) == (os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap)
               and (os2.usWinAscent, -os2.usWinDescent) == (os2.sTypoAscender, os2.sTypoDescender),
               f"{label}: hhea {hhea.ascent}/{hhea.descent}/{hhea.lineGap}, typo {os2.sTypoAscender}/"
               f"{os2.sTypoDescender}/{os2.sTypoLineGap}, win {os2.usWinAscent}/{os2.usWinDescent}")
        # Within the line's box, and a tenth of an em clear of the next line's ink.
        line = hhea.ascent - hhea.descent + hhea.lineGap
        expect(hhea.ascent >= head.yMax and hhea.descent <= head.yMin and line - (head.yMax - head.yMin) >= 100,
               f"{label}: ink {head.yMin}..{head.yMax} in a line of {hhea.descent}..{hhea.ascent} + {hhea.lineGap}")
        cmap, hmtx = font.getBestCmap(), font["hmtx"]
        space = hmtx[cmap[0x20]][0]
        expect(250 <= space <= 350 and hmtx[cmap[0xA0]][0] == space, f"{label}: word space {space}")
        expect(hmtx[cmap[0x3000]][0] == 1000 and hmtx[cmap[0xF196C]][0] == 1000, f"{label}: ideograph spacing")
        ranges = {b for b in range(128) if getattr(os2, f"ulUnicodeRange{b // 32 + 1}") >> (b % 32) & 1}
        expect({0, 1, 2, 31, 33, 48, 57} <= ranges and 59 not in ranges, f"{label}: Unicode ranges {sorted(ranges)}")
        expect(os2.ulCodePageRange1 & 3 == 3, f"{label}: code pages {os2.ulCodePageRange1:#x}")


def clean():
    # The sanitizer passes every file; fontTools decompiles every table without a warning
    # and compiles it back to a font that reads the same.
    for path in (LATIN, UCSUR):
        for file in (path, path[:-4] + ".woff2"):
            run = subprocess.run(["ots-sanitize", file], capture_output=True, text=True)
            expect(run.returncode == 0, f"ots-sanitize {file}: {run.stdout} {run.stderr}")
        records = io.StringIO()
        handler = logging.StreamHandler(records)
        logging.getLogger("fontTools").addHandler(handler)
        try:
            font = TTFont(path, lazy=False)
            font.ensureDecompiled()
            out = io.BytesIO()
            font.save(out)
            again = TTFont(io.BytesIO(out.getvalue()))
            expect(again.getGlyphOrder() == font.getGlyphOrder(), f"{path}: glyph order after a round trip")
        finally:
            logging.getLogger("fontTools").removeHandler(handler)
        expect(not records.getvalue(), f"{path}: {records.getvalue()}")


CASES = {
    "latin_syntax": latin_syntax,
    "ucsur_family": ucsur_family,
    "pango_wrap": pango_wrap,
    "coverage": coverage,
    "ucsur_coverage": ucsur_coverage,
    "baseline": baseline,
    "embedded_metrics": embedded_metrics,
    "installed_metrics": installed_metrics,
    "clean": clean,
    "chromium_letter_spaced": chromium_letter_spaced,
    "pango_letter_spaced": pango_letter_spaced,
    "mixed_names": mixed_names,
    "weights": weights,
    "distinct_at_12_px": distinct_at_12_px,
    "ucsur_upright_forms": ucsur_upright_forms,
    "joined_halves": joined_halves,
}


def main():
    fontcases.run(CASES, sys.argv[5:])


if __name__ == "__main__":
    main()
