"""The families installed for other programs, built from the same sources as nasin-nanpa.

build-font.py --family NAME builds one of them. The program's own nasin-nanpa is built
without --family and stays as it is, metrics and all: the window and the pictures are
drawn with it. The installed families differ from it in what text programs expect:

- Latin: the letters, punctuation and signs of latin-more.strokes beside latin.strokes,
  the accented letters composed from a base letter and an accent, all of it moved down
  by LATIN_DROP onto baseline 0, where other fonts' Latin stands; the key glyphs stay
  where they are. The word space is WORD_SPACE wide, a text face's.
- Metrics: hhea and the OS/2 typographic and Windows values agree, and the line is
  tall enough that frames and long strokes never touch the next line's ink.
- OS/2 Unicode ranges and code pages from what the character map holds.
- Layout: "latin" has the Latin input of latin_input.py; "ucsur" has none, so English
  beside sitelen pona stays letters, and the UCSUR features alone make glyphs.
"""
import unicodedata

import fontforge
from fontTools import agl

import latin_input
import layout

LATIN_DROP = 160          # latin.strokes stands its letters' ink on y 160
WORD_SPACE = 300
ASCENDER, DESCENDER, LINE_GAP = 1100, -300, 0
X_HEIGHT, CAP_HEIGHT = 600 - LATIN_DROP, 800 - LATIN_DROP
# Where the accents are drawn: above a small letter's x-height, below the baseline.
MARK_X_HEIGHT, MARK_BASELINE = 560, 200

# Combining marks of the canonical decompositions, and the accent drawn for each.
MARKS = {0x300: "grave", 0x301: "acute", 0x302: "circumflex", 0x303: "tilde", 0x304: "macron",
         0x306: "breve", 0x307: "dotaccent", 0x308: "dieresis", 0x30A: "ring", 0x30B: "hungarumlaut",
         0x30C: "caron", 0x327: "cedilla", 0x328: "ogonek"}
# The caron of d, l, t and L is a short stroke beside the stem: x of the stem's centre.
CARON_BESIDE = {0x10F: 441, 0x13E: 105, 0x165: 160, 0x13D: 90}
# Letters no decomposition gives: a base letter with a stroke through it, or two letters.
# (base, [(x0, y0, x1, y1) lines]) in latin.strokes' coordinates.
STROKED = {0xD0: ("D", [(20, 480, 230, 480)]), 0x110: ("D", [(20, 480, 230, 480)]),
           0x111: ("d", [(330, 700, 540, 700)]), 0x126: ("H", [(20, 640, 600, 640)]),
           0x127: ("h", [(20, 700, 240, 700)]), 0x141: ("L", [(20, 400, 240, 560)]),
           0x142: ("l", [(20, 470, 200, 610)]), 0x166: ("T", [(170, 480, 390, 480)]),
           0x167: ("t", [(70, 420, 250, 420)]), 0xD8: ("O", [(110, 160, 560, 800)]),
           0xF8: ("o", [(90, 190, 430, 570)])}
PAIRS = {0x132: ("I", "J", -20), 0x133: ("i", "j", -30), 0x149: ("quoteright", "n", -40)}
# Spacing accents: the accent alone in a cell of its own.
SPACING = {0xA8: "dieresis", 0xAF: "macron", 0xB4: "acute", 0xB8: "cedilla", 0x2C6: "circumflex",
           0x2C7: "caron", 0x2D8: "breve", 0x2D9: "dotaccent", 0x2DA: "ring", 0x2DB: "ogonek",
           0x2DC: "tilde", 0x2DD: "hungarumlaut"}
# Copies: the same drawing at another code point.
COPIES = {0xAD: "hyphen", 0x2010: "hyphen", 0x2011: "hyphen", 0x2012: "endash"}
# Figures above the line, and the vulgar fractions made of them.
SUPERIOR = {0xB9: "one", 0xB2: "two", 0xB3: "three"}
FRACTIONS = {0xBC: ("one", "four"), 0xBD: ("one", "two"), 0xBE: ("three", "four")}
SMALL, SMALL_STROKE = 0.55, 0.7


def is_latin(cp):
    """Code points of the Latin set that moves onto baseline 0."""
    return cp is not None and (0x21 <= cp <= 0x7E or 0xA0 <= cp <= 0x2FF or 0x2010 <= cp <= 0x205F
                               or 0x20A0 <= cp <= 0x214F or cp == 0x2212)


# The installed weights: usWeightClass and the stroke as a share of the sources' (80 units
# on the em, Regular's, as in the program's own font); the bars of frames and long glyphs
# follow the stroke.
# How far the bars of frames and long strokes run on under the cells beside them, on both
# sides: two neighbours' bars bridge letter spacing up to 0.3 em between them. No further:
# the cartouche pieces' round corners begin 150 units from the cell edge they meet.
BAR_REACH = 150
WEIGHTS = {"Light": (300, 0.7), "Regular": (400, 1.0), "Bold": (700, 1.3)}
# Encoded glyphs of the sitelen pona block that the families draw otherwise than
# nasin-nanpa, on purpose: the pieces whose bars run on under the cells beside them (BAR_REACH).
# Every other glyph of the block is drawn as the program draws it (the install check).
# And the glyphs that read badly at text sizes, drawn anew in families.strokes (both
# families) and ucsur.strokes (a, o, n and sina upright in the UCSUR family).
REDRAWN = {"tp.cartoucheStart", "tp.cartoucheEnd", "tp.cartoucheExtension", "tp.longpi.ext", "tp.long.start",
           "tp.long.end", "tp.long.ext", "tp.revlong.start", "tp.revlong.end", "tp.epiku", "tp.nasin", "tp.misikeke", "tp.moli", "tp.akesi", "tp.kijetesantakalu",
           "tp.majuna", "tp.jaki", "tp.a", "tp.o", "tp.n", "tp.sina"}
# Redrawn glyphs whose first drawing stays in the family, unencoded, under the word and this
# suffix: the diagonal a, o, n and sina, which ss04 gives back.
KEEP_AS = {"a": ".diagonal", "o": ".diagonal", "n": ".diagonal", "sina": ".diagonal"}


class Family:
    def __init__(self, family, postscript, latin_words, weight="Regular"):
        self.family, self.postscript, self.latin_words = family, postscript, latin_words
        self.weight = weight

    def with_weight(self, weight):
        return Family(self.family, self.postscript, self.latin_words, weight)

    def stroke_share(self):
        return WEIGHTS[self.weight][1]

    # ---- glyphs

    def glyphs(self, glyphs, make):
        """The sources' glyphs with the Latin of the installed families: make(word,
        codepoint, advance, stroke) makes an empty glyph."""
        by_word = {g.word: g for g in glyphs}
        marks = {g.word[5:]: g for g in glyphs if g.word.startswith("mark.")}
        have = {g.codepoint for g in glyphs}
        out = [g for g in glyphs if not g.word.startswith("mark.")]

        def add(cp, advance, parts, stroke=None):
            g = make(agl.UV2AGL.get(cp, f"uni{cp:04X}"), cp, advance, stroke or parts[0][0].stroke)
            for source, matrix, drop_dots in parts:
                place(source, g, matrix, drop_dots)
            out.append(g)
            have.add(cp)
            return g

        for cp in range(0xC0, 0x180):
            if cp in have:
                continue
            if cp in STROKED:
                base, lines = STROKED[cp]
                g = add(cp, by_word[base].advance, [(by_word[base], None, False)])
                for x0, y0, x1, y1 in lines:
                    g.strokes.append(line_contour(x0, y0, x1, y1))
                continue
            if cp in PAIRS:
                a, b, gap = PAIRS[cp]
                first, second = by_word[a], by_word[b]
                add(cp, first.advance + gap + second.advance,
                    [(first, None, False), (second, (1, 0, 0, 1, first.advance + gap, 0), False)])
                continue
            if cp == 0x131:
                add(cp, by_word["i"].advance, [(by_word["i"], None, True)])
                continue
            if cp in (0x13F, 0x140):
                base = by_word["L" if cp == 0x13F else "l"]
                g = add(cp, base.advance + 40, [(base, None, False)])
                g.dots.append((base.advance - 30, 480, 48))
                continue
            decomposition = unicodedata.decomposition(chr(cp)).split()
            if len(decomposition) != 2 or decomposition[0].startswith("<"):
                continue
            base_cp, mark_cp = int(decomposition[0], 16), int(decomposition[1], 16)
            base = next((g for g in glyphs if g.codepoint == base_cp), None)
            if base is None or mark_cp not in MARKS:
                continue
            add_accented(cp, base, marks, MARKS[mark_cp], add)

        for cp, mark in SPACING.items():
            if cp not in have:
                low = mark in ("cedilla", "ogonek")
                add(cp, 300, [(marks[mark], (1, 0, 0, 1, 150 if not low else 110, 0 if low else 100), False)])
        for cp, name in COPIES.items():
            if cp not in have:
                add(cp, by_word[name].advance, [(by_word[name], None, False)])
        small = SMALL_STROKE * by_word["one"].stroke
        for cp, name in SUPERIOR.items():
            add(cp, 360, [(by_word[name], (SMALL, 0, 0, SMALL, 30, 420), False)], small)
        for cp, (num, den) in FRACTIONS.items():
            add(cp, 860, [(by_word[num], (SMALL, 0, 0, SMALL, 20, 420), False),
                          (by_word["fraction"], (1, 0, 0, 1, 270, 0), False),
                          (by_word[den], (SMALL, 0, 0, SMALL, 520, 100), False)], small)

        if self.latin_words:
            for letter in latin_input.CAPITALS:
                # ss03's capitals: the same drawings under other names, which no word holds.
                add_copy(by_word[letter], latin_input.capital_copy(letter), make, out)

        for g in out:
            if g.codepoint in (0x20, 0xA0):
                g.advance = WORD_SPACE
            if is_latin(g.codepoint) or g.word in latin_input.COPY_WORDS:
                move(g, 0, -LATIN_DROP)
        if 0x20 not in have:
            out.insert(0, make("space", 0x20, WORD_SPACE, 80))
        return out

    # ---- layout

    def features(self, glyphs, name_of):
        if not self.latin_words:
            return layout.features(glyphs, name_of, lambda inv, lookup, fea: None)
        return layout.features(glyphs, name_of, latin_input.rules, latin_input.latin_names)

    # ---- tables

    def fix_tables(self, font):
        name = font["name"]
        version = name.getDebugName(5)
        for record in list(name.names):
            if record.nameID in (1, 3, 4, 6, 16):
                name.removeNames(nameID=record.nameID)
            if record.nameID in (2, 17):
                name.removeNames(nameID=record.nameID)
        style, bold = self.weight, self.weight == "Bold"
        ps = f"{self.postscript}-{style}"
        full = self.family if style == "Regular" else f"{self.family} {style}"
        # Older programs know Regular, Bold, Italic and Bold Italic alone in a family: Light
        # is a family of its own to them, and one face of the family to the others.
        legacy = (self.family, style) if style in ("Regular", "Bold") else (full, "Regular")
        for name_id, text in ((1, legacy[0]), (2, legacy[1]), (3, f"{ps};{version}"), (4, full), (6, ps),
                              (16, self.family), (17, style)):
            name.setName(text, name_id, 3, 1, 0x409)
            name.setName(text, name_id, 1, 0, 0)
        cff = font["CFF "].cff
        top = cff[cff.fontNames[0]]
        cff.fontNames[0] = ps
        top.FamilyName, top.FullName, top.Weight = self.family, full, style
        font["head"].macStyle = 1 if bold else 0
        font["OS/2"].usWeightClass = WEIGHTS[style][0]
        # BOLD or REGULAR, and USE_TYPO_METRICS.
        font["OS/2"].fsSelection = (0x20 if bold else 0x40) | 0x80

        hhea, os2 = font["hhea"], font["OS/2"]
        hhea.ascent, hhea.descent, hhea.lineGap = ASCENDER, DESCENDER, LINE_GAP
        os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ASCENDER, DESCENDER, LINE_GAP
        os2.usWinAscent, os2.usWinDescent = ASCENDER, -DESCENDER
        os2.sxHeight, os2.sCapHeight = X_HEIGHT, CAP_HEIGHT
        os2.recalcUnicodeRanges(font)
        os2.recalcAvgCharWidth(font)
        os2.ulCodePageRange1, os2.ulCodePageRange2 = code_pages(font.getBestCmap()), 0


# A code page is claimed when the font maps every character it has.
CODE_PAGES = {0: "cp1252", 1: "cp1250", 7: "cp1257", 48: "cp850", 63: "cp437"}


def code_pages(cmap):
    bits = 0
    for bit, codec in CODE_PAGES.items():
        chars = bytes(range(0x20, 0x7F)) + bytes(range(0x80, 0x100))
        wanted = {ord(c) for c in chars.decode(codec, errors="ignore") if unicodedata.category(c)[0] != "C"}
        if wanted <= set(cmap):
            bits |= 1 << bit
    return bits


FAMILIES = {
    "latin": Family("Velomarin Sitelen Pona", "VelomarinSitelenPona", True),
    "ucsur": Family("Velomarin Sitelen Pona UCSUR", "VelomarinSitelenPonaUCSUR", False),
}


def add_accented(cp, base, marks, mark, add):
    """base with its accent over its skeleton's middle, as high over it as the base stands
    above the x-height; i and j lose their dot under an accent."""
    x0, y0, x1, y1 = skeleton_box(base)
    if cp in CARON_BESIDE:
        x = CARON_BESIDE[cp] + 55
        add(cp, max(base.advance, x + 100), [(base, None, False), (marks["caronright"], (1, 0, 0, 1, x, y1 - 800), False)])
        return
    if mark == "ogonek":
        offset = (x1 - 30, y0 - MARK_BASELINE)
    elif mark == "cedilla":
        if base.word == "g":  # its descender is in the way: the comma goes above
            mark, offset = "acute", ((x0 + x1) / 2, 0)
        else:
            offset = ((x0 + x1) / 2, y0 - MARK_BASELINE)
    else:
        offset = ((x0 + x1) / 2, max(y1, MARK_X_HEIGHT) - MARK_X_HEIGHT)
    dotless = base.word in ("i", "j") and mark not in ("ogonek", "cedilla")
    if dotless:
        offset = (offset[0], 0)
    add(cp, base.advance, [(base, None, dotless), (marks[mark], (1, 0, 0, 1) + offset, False)])


def skeleton_box(g):
    boxes = [c.boundingBox() for c in g.strokes + g.fills]
    return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))


def place(source, g, matrix, drop_dots):
    matrix = matrix or (1, 0, 0, 1, 0, 0)
    a, b, c, d, e, f = matrix
    for contours, target in ((source.strokes, g.strokes), (source.fills, g.fills)):
        for contour in contours:
            target.append(contour.dup().transform(matrix))
    if not drop_dots:
        g.dots += [(a * x + c * y + e, b * x + d * y + f, r * a) for x, y, r in source.dots]


def add_copy(source, word, make, out):
    g = make(word, None, source.advance, source.stroke)
    place(source, g, None, False)
    out.append(g)


def line_contour(x0, y0, x1, y1):
    c = fontforge.contour()
    c.moveTo(x0, y0)
    c.lineTo(x1, y1)
    return c


def move(g, dx, dy):
    matrix = (1, 0, 0, 1, dx, dy)
    for contour in g.strokes + g.fills:
        contour.transform(matrix)
    g.dots = [(x + dx, y + dy, r) for x, y, r in g.dots]
