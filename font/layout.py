"""The generated forms and the OpenType layout of nasin-nanpa.

build-font.py calls forms() for the glyphs the layout needs beyond the stroke sources, then
features() for the layout in OpenType feature syntax, which fontTools' feaLib compiles.
Both work from the glyph list alone, so a glyph added to a source gains its forms and its
rules with the next build; rules whose glyphs a source lacks are left out.

Generated forms, named after the glyph they come from (tp.toki -> tp.toki.cartouche, ...):
    .cartouche       the glyph with the cartouche's top and bottom bars over its cell, the
                     bars of U+F1992 itself, so start + framed glyphs + end close into one
                     rounded rectangle; the bars run on a little beyond both cell edges,
                     under the neighbours' bars, so no grey seam shows where they meet
    .stack.top       the glyph at half height and full width in the upper half of its
                     cell (advance 1000)
    .stack.bottom    the same in the lower half, drawn over the cell before it (advance 0);
                     both as tall as the glyph, up to half of the box y 40..960 less the
                     gap (FIT), as tall as a half needs, with no bars to keep clear of
    .stack.top.inset, .stack.bottom.inset
                     the same in halves of the ink box y 100..900, clear of the bars: the
                     pair in a name and under (or over) a long glyph's bar
    .scale.left      the glyph at full height and as wide as it is, up to half of the box
                     x 40..960 less the gap (FIT), in the left half of its cell (advance
                     1000)
    .scale.right     the same in the right half of the cell before it (advance 0)
    .stack3.top, .stack3.mid, .stack3.bottom, .scale3.left, .scale3.mid, .scale3.right
                     three joined the same way, in thirds of the ink box (advance 1000 for
                     the first, 0 for the others, as the halves)
    .quad.tl, .quad.tr, .quad.bl, .quad.br
                     the glyph in a quarter of the cell: a pair beside or over a third
                     glyph, or two pairs crossed (CHAINS)
    .under.cartouche the framed glyph at three quarters of its size, moved up to leave room
                     for a syllable mark under it inside the frame
    .over.cartouche  the same moved down, for a mark over it
    .bar.under, .bar.under.last, .bar.over, .bar.over.last
                     (the installed families) the glyph with the extension of a long stroke
                     after it drawn in (WITH_BAR): the bar under it, the round end of the
                     bar, the bar over it and its end
The first of a joined cell (.stack.top, .scale.left, .stack3.top, .scale3.left, .quad.tl)
also has a framed form, which frames
the pair's one cell, so a joined pair may stand in a name; in the installed families so
has the last (.stack.bottom.cartouche, ..., CELL_LASTS), whose bars keep the frame closed
when programs space the cell's parts apart. The forms that run a glyph's own
stroke on under a long glyph (lon.long, ...) are drawn in extras.strokes, not generated.
The joined forms scale the skeleton and stroke it afterwards, at the font's own weight, so
they stay monoline and as bold as the rest; dots stay round.

Design of the layout. HarfBuzz, and so Qt, applies ccmp, rlig, liga, calt, rand and mark
to all text. What a reader needs (names, joined glyphs, long glyphs, syllable marks) is in
rlig and ccmp, required features that programs keep under letter spacing; only the Latin
input is in the optional liga, clig and calt. The program's keys insert the ideographs, the cartouche pieces, U+F199C/U+F199D and
spaces, and a line of those must shape exactly as its characters do one by one. So every
substitution needs a character no plain key line holds: a variation selector, an arrow, a
joiner, Latin letters, a long-pi extension, a long glyph's start, a syllable mark, or a
cartouche start and end around the glyphs.
rand acts only on a glyph followed by U+FE00: a random form is asked for, never imposed.
The extension marks are placed by anchors on the right edge of their base's advance, where
their zero advance already puts them, so they draw where they drew before.
"""

import unicodedata

MARKS = ("tp.cartoucheExtension", "tp.longpi.ext", "tp.longpi.ext.last", "tp.long.ext", "tp.revlong.ext",
         "tp.long.ext.run", "tp.long.ext.last", "tp.revlong.ext.run", "tp.revlong.ext.last",
         "u10FF00", "u10FF01", "tp.syllable.under.framed", "tp.syllable.over.framed",
         "tp.syllable.under.latin", "tp.syllable.over.latin")
# Syllable marks: (the mark, its framed variant, what the Latin input types for it, the
# Latin sign) for under and over, and the marked glyph's scale and centre in its framed
# cell, which leave the mark room between the glyph and the frame's bar.
SYLLABLE_MARKS = {"under": ("u10FF00", "tp.syllable.under.framed", "tp.syllable.under.latin", "comma"),
                  "over": ("u10FF01", "tp.syllable.over.framed", "tp.syllable.over.latin", "quotesingle")}
MARKED = {"under": (0.75, 590), "over": (0.75, 410)}
HIDDEN = ["uni200C", "uni200D"] + [f"uniFE0{i:X}" for i in range(16)]
LETTERS = ([chr(c) for c in range(ord("A"), ord("Z") + 1)] + [chr(c) for c in range(ord("a"), ord("z") + 1)]
           + ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"])
# The direction of ni that each arrow asks for, in clockwise order from up (cc02's order).
ARROWS = (("arrowup", "up"), ("arrowupright", "upright"), ("arrowright", "right"),
          ("arrowdownright", "downright"), ("arrowdown", "down"), ("arrowdownleft", "downleft"),
          ("arrowleft", "left"), ("arrowupleft", "upleft"))
DERIVED = ("cartouche", "stack", "scale", "stack3", "scale3", "quad", "bar")
# Forms a glyph takes at the start of a long glyph that runs its own stroke (extras.strokes).
RUNNING = ("long", "revlong")
# Forms that a stylistic set of their own gives (ss04: the installed UCSUR family's a, o,
# n and sina as nasin-nanpa draws them); no selector reaches them.
STYLED = ("diagonal",)
# Alternates that put a sign in place of the picture (ss02); the others draw the same
# thing another way (ss01).
SIGN_FORMS = ("tp.meli", "tp.mije", "tp.sewi")

# The joined forms. The two halves of a pair share the ink box of one ideograph (y 100..900
# in a cartouche, clear of its bars), split along one axis with a gap of JOIN_GAP; across
# the other axis each half keeps the full size of the glyph it comes from. The skeleton is
# scaled and stroked afterwards, at the font's full weight: the halves stay as bold as
# every other glyph, dots stay round. Each form: its scale (x, y), the centre it moves the
# em's centre to, and its advance; forms of advance 0 sit one cell to the left, over the
# cell of the glyph before them.
JOIN_INK = (100, 900)
JOIN_GAP = 50
_HALF_INK = (JOIN_INK[1] - JOIN_INK[0] - JOIN_GAP) / 2
# The skeletons span 700 units (150..850); the ink adds a stroke, 80 units.
JOIN_SCALE = (_HALF_INK - 80) / 700
_LOW, _HIGH = JOIN_INK[0] + _HALF_INK / 2, JOIN_INK[1] - _HALF_INK / 2
CELLS = {
    "stack.top": (1, JOIN_SCALE, 500, _HIGH, 1000),
    "stack.bottom": (1, JOIN_SCALE, 500 - 1000, _LOW, 0),
    "stack.top.inset": (1, JOIN_SCALE, 500, _HIGH, 1000),
    "stack.bottom.inset": (1, JOIN_SCALE, 500 - 1000, _LOW, 0),
    "scale.left": (JOIN_SCALE, 1, _LOW, 500, 1000),
    "scale.right": (JOIN_SCALE, 1, _HIGH - 1000, 500, 0),
}
# Chains of three or four: three in a row (thirds of the ink box, along the joiners'
# axis), or a pair with a third beside it or below it (the pair's halves in quarters of
# the cell), or two pairs crossed, all four in quarters.
_THIRD_INK = (JOIN_INK[1] - JOIN_INK[0] - 2 * JOIN_GAP) / 3
THIRD_SCALE = (_THIRD_INK - 80) / 700
_THIRDS = [JOIN_INK[0] + _THIRD_INK / 2 + i * (_THIRD_INK + JOIN_GAP) for i in range(3)]
# A third keeps THIRD_ACROSS of the glyph's size across the joiners' axis: squeezed to a
# third one way and kept whole the other, a glyph is a sliver no one reads.
THIRD_ACROSS = 0.6
CHAIN_CELLS = {
    "stack3.top": (THIRD_ACROSS, THIRD_SCALE, 500, _THIRDS[2], 1000),
    "stack3.mid": (THIRD_ACROSS, THIRD_SCALE, 500 - 1000, _THIRDS[1], 0),
    "stack3.bottom": (THIRD_ACROSS, THIRD_SCALE, 500 - 1000, _THIRDS[0], 0),
    "scale3.left": (THIRD_SCALE, THIRD_ACROSS, _THIRDS[0], 500, 1000),
    "scale3.mid": (THIRD_SCALE, THIRD_ACROSS, _THIRDS[1] - 1000, 500, 0),
    "scale3.right": (THIRD_SCALE, THIRD_ACROSS, _THIRDS[2] - 1000, 500, 0),
    "quad.tl": (JOIN_SCALE, JOIN_SCALE, _LOW, _HIGH, 1000),
    "quad.tr": (JOIN_SCALE, JOIN_SCALE, _HIGH - 1000, _HIGH, 0),
    "quad.bl": (JOIN_SCALE, JOIN_SCALE, _LOW - 1000, _LOW, 0),
    "quad.br": (JOIN_SCALE, JOIN_SCALE, _HIGH - 1000, _LOW, 0),
}
CELLS.update(CHAIN_CELLS)
# The forms that begin a joined cell (advance 1000); the others draw over it (advance 0).
FIRSTS = ("stack.top", "scale.left", "stack3.top", "scale3.left", "quad.tl")
# The chains, longest first: the joiners between the parts (stack or scale) and the form
# each part takes. A joiner after a complete chain joins nothing and draws nothing.
CHAINS = (
    (("stack", "scale", "stack"), ("quad.tl", "quad.bl", "quad.tr", "quad.br")),
    (("scale", "stack", "scale"), ("quad.tl", "quad.tr", "quad.bl", "quad.br")),
    (("stack", "stack"), ("stack3.top", "stack3.mid", "stack3.bottom")),
    (("scale", "scale"), ("scale3.left", "scale3.mid", "scale3.right")),
    (("stack", "scale"), ("quad.tl", "quad.bl", "scale.right")),
    (("scale", "stack"), ("quad.tl", "quad.tr", "stack.bottom.inset")),
    (("stack",), ("stack.top", "stack.bottom")),
    (("scale",), ("scale.left", "scale.right")),
)


# Other spellings writers commonly use for a glyph's word, read as that word in the Latin
# input: "ali" is as common as "ale".
OTHER_SPELLINGS = {"ali": "ale"}


def is_ideograph_code(cp):
    return cp is not None and (0xF1900 <= cp <= 0xF198F or 0xF19A0 <= cp <= 0xF19FF)


def is_latin_letter_code(cp):
    return cp is not None and cp < 0x180 and unicodedata.category(chr(cp)).startswith("L")


def is_key_word_code(cp):
    return 0xF1900 <= cp <= 0xF1988 or 0xF19A0 <= cp <= 0xF19A6 or cp == 0xF19AE


class Inventory:
    """What the layout needs to know of the glyphs: names, advances and roles."""

    def __init__(self, glyphs, name_of):
        self.name_of = name_of
        self.names = {name_of(g) for g in glyphs}
        self.advance = {name_of(g): g.advance for g in glyphs}
        # Words are not names: the Latin letter "a" and the ideograph "a" share one.
        ideo_by_word = {g.word: name_of(g) for g in glyphs if is_ideograph_code(g.codepoint)}
        self.ideographs = list(ideo_by_word.values())
        # Alternates: unencoded glyphs named WORD.VARIANT after an ideograph, in source order.
        self.alternates = {}
        for g in glyphs:
            base, _, variant = g.word.partition(".")
            if (g.codepoint is None and variant and base in ideo_by_word
                    and not set(variant.split(".")) & set(DERIVED + RUNNING + STYLED)):
                self.alternates.setdefault(ideo_by_word[base], []).append(name_of(g))
        # Latin letters, which take framed forms in a name: ASCII, Latin-1 and Extended-A.
        self.latin_letters = [name_of(g) for g in glyphs if is_latin_letter_code(g.codepoint)]
        self.words = {}
        for g in glyphs:
            if g.codepoint is not None and is_key_word_code(g.codepoint) and g.word.isascii() and g.word.isalpha():
                self.words[g.word.lower()] = name_of(g)
        for spelling, word in OTHER_SPELLINGS.items():
            if word in self.words:
                self.words[spelling] = self.words[word]

    def has(self, *names):
        return all(n in self.names for n in names)

    def joinable(self):
        return self.ideographs + [a for alts in self.alternates.values() for a in alts]

    def framable(self):
        extra = [n for n in ("tp.dot", "tp.colon", "space", "uni00A0", "ideographicspace") if n in self.names]
        firsts = [form_name(n, f) for f in FIRSTS for n in self.joinable()]
        return self.joinable() + extra + [n for n in firsts if n in self.names] + self.latin_letters

    def ni_directions(self):
        """ni's alternates by direction, for the arrows and cc02."""
        found = {}
        for alt in self.alternates.get("tp.ni", []):
            if alt == "tp.ni":  # once the layout has put ni's own form among its turns
                continue
            variant = alt.split(".", 2)[2]
            # The two parts of a diagonal may come in either order: upleft or leftup.
            key = "".join(sorted(variant.replace("_", "").replace("-", "")))
            for _, direction in ARROWS:
                if key == "".join(sorted(direction)):
                    found[direction] = alt
        if "down" not in found and "tp.ni" in self.ideographs:
            found["down"] = "tp.ni"  # ni's own form points down
        return [(arrow, found[d]) for arrow, d in ARROWS if d in found]


def form_name(name, form):
    return f"{name}.{form}" if name.startswith("tp.") else f"tp.{name}.{form}"


# Pairs alone: each half as large as its glyph along the pair's axis, up to the half of a
# wider box (x 40..960 side by side, y 40..960 stacked: no frame's bars to keep clear of),
# so that a half is never under 40 % of the em for want of room. Set by fit_pairs(); without
# it the halves take CELLS' half of the ink box. In a name or under a long glyph's bar a
# stacked pair takes its inset forms, which keep CELLS' halves.
FIT = {}
FITTED = {"scale.left": (0, False), "scale.right": (0, True), "stack.top": (1, True), "stack.bottom": (1, False)}


def fit_pairs(ink=(40, 960)):
    FIT["ink"] = ink


def fitted(g, form, cell):
    """The matrix of a half of a pair alone, fitted to its half of FIT's box."""
    sx, sy, cx, cy, advance = cell
    axis, high = FITTED[form]
    low_edge, high_edge = FIT["ink"]
    half = (high_edge - low_edge - JOIN_GAP) / 2
    boxes = [c.boundingBox() for c in g.strokes + g.fills] + [(x - r, y - r, x + r, y + r) for x, y, r in g.dots]
    lo, hi = min(b[axis] for b in boxes), max(b[axis + 2] for b in boxes)
    scale = min(1.0, (half - g.stroke) / max(hi - lo, 1))
    target = (high_edge - half / 2) if high else (low_edge + half / 2)
    if axis == 0:
        target -= 1000 if high else 0
        return (scale, 0, 0, sy, target - scale * (lo + hi) / 2, cy - 500 * sy)
    return (sx, 0, 0, scale, cx - 500 * sx, target - scale * (lo + hi) / 2)


# The installed families' glyphs with a long stroke's combining bar drawn in, for the
# bars that programs set apart under letter spacing: they count U+F1994 or U+F1999 a
# character of its own and space it from its glyph, so the mark's bar moves off the
# glyph's cell. Drawn in, the bar spaces with its glyph, as a frame's bars do. Each form:
# the marks it takes in. nasin-nanpa keeps the marks: the window spaces no letters, and
# its pictures stay as they are. Set by keep_bars_under_spacing().
WITH_BAR = {"bar.under": ("tp.longpi.ext", "tp.long.ext", "tp.long.ext.run"),
            "bar.under.last": ("tp.longpi.ext.last", "tp.long.ext.last"),
            "bar.over": ("tp.revlong.ext", "tp.revlong.ext.run"),
            "bar.over.last": ("tp.revlong.ext.last",)}
BARS_DRAWN_IN = []


# The last part of a joined cell. In the installed families it has a framed form too, the
# frame's bars over the cell before it: programs space a cell's parts apart, and a frame
# whose only bars were the first part's would break after the cell.
CELL_LASTS = ("stack.bottom", "scale.right", "stack3.bottom", "scale3.right", "quad.br")


def keep_bars_under_spacing():
    BARS_DRAWN_IN[:] = [True]


def forms(glyphs, name_of, make):
    """The generated glyphs. make(source, word, matrix, advance, bars, stroke) builds one:
    the source's skeleton under matrix (a, b, c, d, e, f as in PostScript), stroked
    stroke times as wide as the source, plus the cartouche bars scaled to the advance when
    bars is true."""
    by_name = {name_of(g): g for g in glyphs}
    out = []
    for name in Inventory(glyphs, name_of).joinable():
        g = by_name[name]
        for form, (sx, sy, cx, cy, advance) in CELLS.items():
            matrix = (sx, 0, 0, sy, cx - 500 * sx, cy - 500 * sy)
            if FIT and form in FITTED and (g.strokes or g.fills or g.dots):
                matrix = fitted(g, form, CELLS[form])
            out.append(make(g, word_of(name, form), matrix, advance, False, 1))
    by_name.update((name_of(g), g) for g in out)
    if BARS_DRAWN_IN:
        for form, marks in WITH_BAR.items():
            mark = next((by_name[m] for m in marks if m in by_name), None)
            for name in Inventory(glyphs, name_of).joinable() if mark else ():
                g = make(by_name[name], word_of(name, form), (1, 0, 0, 1, 0, 0), by_name[name].advance, False, 1)
                shift = (1, 0, 0, 1, g.advance, 0)
                g.strokes += [c.dup().transform(shift) for c in mark.strokes]
                g.fills += [c.dup().transform(shift) for c in mark.fills]
                g.dots += [(x + g.advance, y, r) for x, y, r in mark.dots]
                out.append(g)
    if BARS_DRAWN_IN and "tp.cartoucheExtension" in by_name:
        for name in Inventory(glyphs, name_of).joinable():
            for form in CELL_LASTS:
                if form_name(name, form) in by_name:
                    source = by_name.get(form_name(name, form + ".inset"), by_name[form_name(name, form)])
                    out.append(make(source, word_of(name, form + ".cartouche"),
                                    (1, 0, 0, 1, 0, 0), 0, True, 1))
    if "tp.cartoucheExtension" in by_name:
        inv = Inventory(glyphs + out, name_of)
        letter_matrix = framed_letter_matrix([by_name[n] for n in inv.latin_letters])
        for name in inv.framable():
            g = by_name[name]
            if name in inv.latin_letters:
                scale = letter_matrix[0]
                out.append(make(g, word_of(name, "cartouche"), letter_matrix, round(g.advance * scale), True, 1))
            else:
                # A pair's first half in a name is its inset form, clear of the bars.
                g = by_name.get(name + ".inset", g)
                out.append(make(g, word_of(name, "cartouche"), (1, 0, 0, 1, 0, 0), g.advance, True, 1))
        # A glyph of a name carrying a syllable mark: smaller, leaving the mark its room.
        if any(mark in by_name for mark, *_ in SYLLABLE_MARKS.values()):
            for name in Inventory(glyphs, name_of).joinable():
                for kind, (scale, cy) in MARKED.items():
                    matrix = (scale, 0, 0, scale, 500 - 500 * scale, cy - 500 * scale)
                    out.append(make(by_name[name], word_of(name, f"{kind}.cartouche"), matrix, 1000, True, 1))
    return out


# A framed Latin letter stands between the frame's bars (y 80..920) with this much room on
# either side, the letters' whole height (descenders to accents) scaled to fit, at most to
# FRAMED_LETTER_SCALE; the stroke keeps its width.
FRAMED_LETTER_ROOM, FRAMED_LETTER_SCALE = (150, 850), 0.85


def framed_letter_matrix(letters):
    """The one matrix of every framed Latin letter, so that they keep a common baseline."""
    boxes = [c.boundingBox() for g in letters for c in g.strokes + g.fills]
    if not boxes:
        return (1, 0, 0, 1, 0, 0)
    low, high = min(b[1] for b in boxes), max(b[3] for b in boxes)
    scale = min(FRAMED_LETTER_SCALE, (FRAMED_LETTER_ROOM[1] - FRAMED_LETTER_ROOM[0]) / (high - low))
    return (scale, 0, 0, scale, 0, sum(FRAMED_LETTER_ROOM) / 2 - scale * (low + high) / 2)


def word_of(name, form):
    """The source word of a generated form: glyph_name() adds "tp." to unencoded glyphs."""
    return form_name(name, form)[3:]


def glyph_list(names):
    return "[" + " ".join(names) + "]"


def features(glyphs, name_of, latin_input=None, latin_names=None):
    """The layout in feature syntax. latin_input(inv, lookup, fea) adds the rules that turn
    Latin text into glyphs, ahead of the joiners and cartouches (latin_words by default);
    latin_names(inv, lookup, fea) those that find the names typed in Latin letters, once
    the syllable marks typed in them are marks."""
    inv = Inventory(glyphs, name_of)
    fea = ["languagesystem DFLT dflt;", "languagesystem latn dflt;", ""]
    lookups, feature_lookups = [], {t: [] for t in ("ccmp", "rlig", "liga", "calt", "rand", "ss01", "ss02", "cv01", "cv02", "cc01", "cc02")}

    def lookup(name, rules, feature=None, flag=None):
        if not rules:
            return False
        body = ([f"    lookupflag {flag};"] if flag else []) + ["    " + r for r in rules]
        lookups.append(f"lookup {name} {{\n" + "\n".join(body) + f"\n}} {name};\n")
        for tag in (feature,) if isinstance(feature, str) else feature or ():
            feature_lookups.setdefault(tag, []).append(name)
        return True

    alternate_forms(inv, lookup)
    before = len(lookups)
    (latin_input or latin_words)(inv, lookup, fea)
    latin = len(lookups) > before

    joinable = inv.joinable()
    fea.append(f"@Joinable = {glyph_list(joinable)};")
    latin_at = latin_syllable_marks(inv, lookup) if latin else False
    if latin and latin_names:
        latin_names(inv, lookup, fea)
    seconds = joiners(inv, lookup, fea, joinable)
    cartouches(inv, lookup, fea, seconds, latin_at)
    long_glyphs(inv, lookup, fea)
    bars_drawn_in(inv, lookup)

    # ss04 last, on the glyphs as they stand: a name or a joined pair keeps the upright forms.
    lookup("ss04Forms", [f"sub {n[:-len('.diagonal')]} by {n};" for n in sorted(inv.names)
                         if n.endswith(".diagonal") and n[:-len(".diagonal")] in inv.names], "ss04")

    fea.append("")
    fea += lookups
    fea += feature_blocks(feature_lookups)
    fea += mark_positions(inv)
    return "\n".join(fea)


def alternate_forms(inv, lookup):
    """ccmp, the stylistic sets, character choice and rand: the ways to ask for a glyph's
    alternates and ni's directions."""
    has = inv.has
    alts = {b: a for b, a in inv.alternates.items() if b != "tp.ni"}
    ni = inv.ni_directions()
    # ni's variation selectors follow its directions clockwise from up, as cc02 does: its
    # own downward form keeps its place among them, so U+FE05 and cc02=5 point down.
    ni_turns = [t for _, t in ni]
    ni_alts = [t for t in ni_turns if t != "tp.ni"]
    inv.alternates["tp.ni"] = ni_turns + [a for a in inv.alternates.get("tp.ni", []) if a not in ni_turns]
    if not ni_alts:
        del inv.alternates["tp.ni"]

    # ccmp: a variation selector after a glyph picks its alternate: U+FE01 the first,
    # U+FE02 the second, ... in the order the source draws them; an arrow after ni points it.
    rules = []
    for base, forms_ in sorted(inv.alternates.items()):
        for i, alt in enumerate(forms_[:8], 1):
            if has(f"uniFE0{i}"):
                rules.append(f"sub {base} uniFE0{i} by {alt};")
    for arrow, target in ni:
        if has(arrow):
            rules.append(f"sub tp.ni {arrow} by {target};")
    lookup("variants", rules, "ccmp")

    # ss01, "pictures": the first alternate of the glyphs whose alternate draws the same
    # thing another way (kala with its eye, akesi from above, ...); ss02, "signs": meli and
    # mije as the signs of Venus and Mars, sewi's secular form. ni's directions are not
    # styles and stay out of both.
    for tag, signs in (("ss01", False), ("ss02", True)):
        lookup(f"{tag}Forms", [f"sub {b} by {a[0]};" for b, a in sorted(alts.items()) if (b in SIGN_FORMS) == signs], tag)
    # cv01: character variants, the feature's value n picks a glyph's n-th alternate (as
    # U+FE0n does); cv02: ni's direction, the value counts clockwise from 1 = up. cc01 and
    # cc02, the tags they had first, stay for documents that name them.
    lookup("cc01Forms", [f"sub {b} from {glyph_list(a)};" for b, a in sorted(alts.items())], ("cv01", "cc01"))
    lookup("cc02Forms", [f"sub tp.ni from {glyph_list(ni_turns)};"] if ni_alts else [], ("cv02", "cc02"))

    # rand: U+FE00 after a glyph with alternates asks for one of its forms (its own
    # included) at random; HarfBuzz seeds the choice, so the same text gives the same forms.
    if has("uniFE00") and inv.alternates:
        lookup("randomForms", [f"sub {b} from {glyph_list([b] + [x for x in a if x != b])};" for b, a in sorted(inv.alternates.items())])
        lookup("randomForm", [f"sub {glyph_list(sorted(inv.alternates))}' lookup randomForms uniFE00;"], "rand")


def joiners(inv, lookup, fea, joinable):
    """rlig, joiners: glyph + U+F1995 (or U+200D) + glyph stack in one cell, glyph + U+F1996 +
    glyph stand side by side in one, and chains of three or four take the forms of CHAINS;
    every glyph and joiner of a chain must be the rule's input, so that a U+200C anywhere
    in it (skipped in contexts) keeps the glyphs apart. The joiners of a chain go; one
    that joins nothing is inkless. Returns the classes of the parts after a cell's first,
    which the cartouches pass over."""
    kinds = {"stack": [j for j in ("tp.joiner.stack", "uni200D") if inv.has(j)],
             "scale": [j for j in ("tp.joiner.scale",) if inv.has(j)]}
    if not joinable or not any(kinds.values()):
        return []
    used = sorted({form for between, forms_ in CHAINS if all(kinds[k] for k in between) for form in forms_})
    for form in used:
        fea.append(f"@{cls(form)} = {glyph_list(form_name(n, form) for n in joinable)};")
        lookup(f"to{cls(form)}", [f"sub @Joinable by @{cls(form)};"])
    rules, drops = [], set()
    for between, forms_ in CHAINS:
        if not all(kinds[k] for k in between):
            continue
        parts = [f"@Joinable' lookup to{cls(forms_[0])}"]
        for kind, form in zip(between, forms_[1:]):
            parts += [f"{glyph_list(kinds[kind])}'", f"@Joinable' lookup to{cls(form)}"]
        rules.append("sub " + " ".join(parts) + ";")
        drops.update(forms_[:-1])
    every = sorted({j for js in kinds.values() for j in js})
    lookup("joinPairs", rules, "rlig")
    # After a part that more parts follow, the joiner goes.
    lookup("dropJoiners", [f"sub {glyph_list('@' + cls(f) for f in sorted(drops))} {glyph_list(every)}' by NULL;"]
           if every else [], "rlig")
    if "stack.top" in used and "stack.bottom" in used:
        inset_under_bars(inv, lookup, fea, joinable)
    return [f"@{cls(form)}" for form in used if form not in FIRSTS]


def inset_under_bars(inv, lookup, fea, joinable):
    """rlig: a stacked pair with a long glyph's extension after it takes its inset forms, whose ink keeps clear of the bar. In a name the frame
    gives them their inset forms (framed_cell_lasts)."""
    bars = [m for m in ("tp.longpi.ext", "tp.long.ext", "tp.revlong.ext") if inv.has(m)]
    parts = {f: [form_name(n, f) for n in joinable] for f in ("stack.top", "stack.bottom")}
    if not bars or not all(inv.has(n + ".inset") for ns in parts.values() for n in ns):
        return
    for form, ns in parts.items():
        part = form.split(".")[1].capitalize()
        fea.append(f"@Inset{part} = {glyph_list(n + '.inset' for n in ns)};")
        lookup(f"toInset{part}", [f"sub @{cls(form)} by @Inset{part};"])
    lookup("insetUnderBars", [f"sub @StackTop' lookup toInsetTop @StackBottom' lookup toInsetBottom {glyph_list(bars)};"],
           "rlig")


def cartouches(inv, lookup, fea, seconds, latin_at):
    """calt, cartouches: every glyph between U+F1990 and U+F1991 takes its framed form. A
    reverse pass frames back from each end; a forward pass then keeps the frame only where
    it reaches back to a start, so an unclosed or stray piece frames nothing. The marks
    (U+F1992 among them) are skipped: they still add their bars where they stand."""
    framable = inv.framable()
    if not inv.has("tp.cartoucheStart", "tp.cartoucheEnd", "tp.cartoucheExtension"):
        return
    framed = [form_name(n, "cartouche") for n in framable]
    fea.append(f"@Framable = {glyph_list(framable)};")
    fea.append(f"@Framed = {glyph_list(framed)};")
    # The second of a joined pair draws in the first one's framed cell: it is passed over.
    back = ["rsub @Framable' [tp.cartoucheEnd @Framed] by @Framed;"]
    forth = ["ignore sub [tp.cartoucheStart @Framed] @Framed';"]
    if seconds:
        fea.append(f"@Trailing = {glyph_list(seconds)};")
        # A joined cell has one to three parts after its first.
        for count in (1, 2, 3):
            trailing = " ".join(["@Trailing"] * count)
            back.append(f"rsub @Framable' {trailing} [tp.cartoucheEnd @Framed] by @Framed;")
            forth.append(f"ignore sub [tp.cartoucheStart @Framed] {trailing} @Framed';")
    lookup("frameBack", back, "rlig", "IgnoreMarks")
    lookup("unframe", ["sub @Framed by @Framable;"])
    lookup("frameForth", forth + ["sub @Framed' lookup unframe;"], "rlig", "IgnoreMarks")
    framed_cell_lasts(inv, lookup, fea)
    syllable_marks(inv, lookup, fea, latin_at)


def framed_cell_lasts(inv, lookup, fea):
    """rlig: in a name, the last part of a joined cell takes its framed form (CELL_LASTS,
    the installed families), after the cell's framed first part and any parts between;
    where the font has no such forms, a stacked last part takes its inset form."""
    firsts = [form_name(form_name(n, f), "cartouche") for f in FIRSTS for n in inv.joinable()]
    firsts = [n for n in firsts if inv.has(n)]
    middles = [form_name(n, f) for f in ("stack3.mid", "scale3.mid", "quad.tr", "quad.bl") for n in inv.joinable()]
    middles = [n for n in middles if inv.has(n)]
    if not firsts:
        return
    fea.append(f"@FramedCellFirst = {glyph_list(firsts)};")
    fea.append(f"@CellMiddle = {glyph_list(middles)};")
    rules = []
    # A stacked last part as tall as a pair alone's, or a chain's inset one.
    lasts = [(f, f, ".cartouche" if BARS_DRAWN_IN else ".inset") for f in CELL_LASTS]
    lasts += [("stack.bottom.inset", "stack.bottom", ".cartouche")] if BARS_DRAWN_IN else []
    for form, framed_from, framed in lasts:
        plain = [form_name(n, form) for n in inv.joinable() if inv.has(form_name(n, form), form_name(n, framed_from + framed))]
        if not plain:
            continue
        fea.append(f"@Last{cls(form)} = {glyph_list(plain)};")
        fea.append(f"@Last{cls(form)}Framed = {glyph_list(form_name(n, framed_from + framed) for n in inv.joinable() if form_name(n, form) in plain)};")
        for between in range(3 if middles else 1):
            rules.append(f"sub @FramedCellFirst {'@CellMiddle ' * between}@Last{cls(form)}' by @Last{cls(form)}Framed;")
    lookup("frameCellLasts", rules, "rlig", "IgnoreMarks")


def long_glyphs(inv, lookup, fea):
    """calt, long pi: pi (or the start of long pi) followed by a glyph with the long-pi
    extension takes the form whose stroke runs on into the extension; the last extension
    of a run ends round under its glyph. Reverse long glyphs: the long-glyph extension
    after a reverse start, or after one already turned, draws over the glyphs."""
    has = inv.has
    bases = [n for n in sorted(inv.names) if n not in MARKS and n not in HIDDEN]
    fea.append(f"@Base = {glyph_list(bases)};")
    if has("tp.pi", "tp.longpi.start", "tp.longpi.pi", "tp.longpi.ext"):
        lookup("longPi", ["sub [tp.pi tp.longpi.start]' @Base tp.longpi.ext by tp.longpi.pi;"], "rlig")
    if has("tp.longpi.ext", "tp.longpi.ext.last"):
        lookup("longPiEnd", ["ignore sub tp.longpi.ext' @Base tp.longpi.ext;",
                             "sub tp.longpi.ext' by tp.longpi.ext.last;"], "rlig")
    own_stroke_runs(inv, lookup)
    if has("tp.revlong.start", "tp.revlong.ext", "tp.long.ext"):
        lookup("reverseLong", ["sub [tp.revlong.start tp.revlong.ext] @Base tp.long.ext' by tp.revlong.ext;"], "rlig")


def bars_drawn_in(inv, lookup):
    """rlig, last: a glyph and the long stroke's bar after it become the glyph with the bar
    drawn in (WITH_BAR), one character to programs that space letters; so do a framed
    glyph and a U+F1992 after it (the framed form draws its bars), and a glyph and the
    inkless start or end piece of a run of its own stroke beside it."""
    if not BARS_DRAWN_IN:
        return
    rules = []
    for form, marks in WITH_BAR.items():
        for name in inv.joinable():
            if inv.has(form_name(name, form)):
                rules += [f"sub {name} {mark} by {form_name(name, form)};" for mark in marks if inv.has(mark)]
    if inv.has("tp.cartoucheExtension"):
        framed = [form_name(n, "cartouche") for n in inv.framable()]
        framed += [form_name(n, f"{last}.cartouche") for last in CELL_LASTS for n in inv.joinable()]
        rules += [f"sub {f} tp.cartoucheExtension by {f};" for f in framed if inv.has(f)]
    lookup("barsDrawnIn", rules, "rlig")
    # A second pass: a glyph that took its bar in now meets the inkless end after it.
    rules = []
    for kind in RUNNING:
        for name in inv.ideographs:
            if inv.has(f"{name}.{kind}", f"tp.{kind}.start.joined"):
                rules.append(f"sub {name}.{kind} tp.{kind}.start.joined by {name}.{kind};")
        last = "bar.under.last" if kind == "long" else "bar.over.last"
        for name in inv.joinable():
            if inv.has(form_name(name, last), f"tp.{kind}.end.joined"):
                rules.append(f"sub {form_name(name, last)} tp.{kind}.end.joined by {form_name(name, last)};")
    lookup("inklessPiecesDrawnIn", rules, "rlig")


def feature_blocks(feature_lookups):
    """Each feature with its lookups, the stylistic sets with the names programs show."""
    set_names = {"ss01": "Pictures: other drawings of the same things", "ss02": "Signs: Venus, Mars, secular sewi",
                 "ss03": "Capitals: a capitalised word stays letters",
                 "ss04": "Latin-like: a, o and n drawn with diagonal strokes"}
    variant_names = {"cv01": "Alternate forms", "cv02": "Direction of ni"}
    blocks = []
    for tag, names in feature_lookups.items():
        if names:
            label = f'    featureNames {{ name "{set_names[tag]}"; }};\n' if tag in set_names else ""
            if tag in variant_names:
                label = f'    cvParameters {{ FeatUILabelNameID {{ name "{variant_names[tag]}"; }}; }};\n'

            blocks.append(f"feature {tag} {{\n{label}" + "".join(f"    lookup {n};\n" for n in names) + f"}} {tag};\n")
    return blocks


def mark_positions(inv):
    """GPOS mark: the extensions attach at the right edge of their base's advance."""
    marks = [m for m in MARKS if inv.has(m)]
    if not marks:
        return []
    by_advance = {}
    for n in sorted(inv.names):
        if n not in MARKS and n not in HIDDEN:
            by_advance.setdefault(inv.advance[n], []).append(n)
    rules = [f"    pos base {glyph_list(ns)} <anchor {adv} 0> mark @Extension;"
             for adv, ns in sorted(by_advance.items())]
    bases = [n for n in sorted(inv.names) if n not in MARKS]
    return [f"markClass {glyph_list(marks)} <anchor 0 0> @Extension;",
            "feature mark {\n    lookup extensions {\n" + "\n".join("    " + r for r in rules)
            + "\n    } extensions;\n} mark;\n",
            f"table GDEF {{\n    GlyphClassDef {glyph_list(bases)}, , {glyph_list(marks)}, ;\n}} GDEF;\n"]


def latin_syllable_marks(inv, lookup):
    """calt, ahead of the joiners and names: in the Latin input `,` after a glyph word
    stands for the mark under it and `'` for the mark over it. Whether they stand in a name
    is known only once the names are framed, so they become marks of their own until then
    (and "]" after one still ends the name). Returns whether the rules are there."""
    has = inv.has
    signs = [(latin, sign) for _, _, latin, sign in SYLLABLE_MARKS.values() if has(latin, sign)]
    if not signs or not has("tp.cartoucheEnd", "bracketright"):
        return False
    lookup("latinSyllableMarks", [f"sub @Joinable {sign}' by {latin};" for latin, sign in signs], "calt")
    lookup("latinSyllableNameEnd", [f"sub {glyph_list(l for l, _ in signs)} bracketright' by tp.cartoucheEnd;"], "calt")
    return True


def syllable_marks(inv, lookup, fea, latin):
    """calt, once the names are framed: a framed glyph followed by a syllable mark (after
    U+F1992, if the keys put one there) takes its marked form, three quarters its size, and the
    mark its framed variant, drawn in the room that leaves inside the frame. Marks typed in
    the Latin input that stand in no name are the signs they were typed as."""
    has = inv.has
    kinds = {k: v for k, v in SYLLABLE_MARKS.items() if has(v[0], v[1])}
    if not kinds:
        return
    plain = [form_name(n, "cartouche") for n in inv.joinable()]
    fea.append(f"@FramedPlain = {glyph_list(plain)};")
    marked_rules, mark_rules = [], []
    for kind, (mark, framed, typed, _) in kinds.items():
        marks = glyph_list([mark] + ([typed] if latin else []))
        fea.append(f"@Framed{kind.capitalize()} = {glyph_list(form_name(n, kind + '.cartouche') for n in inv.joinable())};")
        lookup(f"toMarked{kind.capitalize()}", [f"sub @FramedPlain by @Framed{kind.capitalize()};"])
        for between in ("", " tp.cartoucheExtension"):
            marked_rules.append(f"sub @FramedPlain' lookup toMarked{kind.capitalize()}{between} {marks};")
            mark_rules.append(f"sub @Framed{kind.capitalize()}{between} {marks}' by {framed};")
    lookup("syllableMarked", marked_rules, "rlig")
    lookup("syllableMarks", mark_rules, "rlig")
    if latin:
        lookup("latinSignsAgain", [f"sub {typed} by {sign};" for _, _, typed, sign in kinds.values()], "calt")


def own_stroke_runs(inv, lookup):
    """calt: a glyph with a running form (WORD.long, WORD.revlong) before the start of a long
    glyph, with a glyph and its U+F1999 after it, runs its own stroke under (or over) the
    glyphs: the glyph takes that form, the start draws nothing, each U+F1999 of the run draws
    the bar, the last one ends round, and the end after it draws nothing. Without such a
    glyph the start and end keep their corners."""
    has = inv.has
    for kind, start, end in (("long", "tp.long.start", "tp.long.end"), ("revlong", "tp.revlong.start", "tp.revlong.end")):
        run, last, joined = f"tp.{kind}.ext.run", f"tp.{kind}.ext.last", f"tp.{kind}.start.joined"
        glyphs = [g for g in inv.ideographs if has(f"{g}.{kind}")]
        if not glyphs or not has(start, "tp.long.ext", run, last, joined, f"tp.{kind}.end.joined"):
            continue
        lookup(f"{kind}OwnStroke", [f"sub {g}' {start} @Base tp.long.ext by {g}.{kind};" for g in glyphs], "rlig")
        lookup(f"{kind}OwnStart", [f"sub {glyph_list(g + '.' + kind for g in glyphs)} {start}' by {joined};"], "rlig")
        lookup(f"{kind}OwnRun", [f"sub [{joined} {run}] @Base tp.long.ext' by {run};"], "rlig")
        lookup(f"{kind}OwnLast", [f"ignore sub {run}' @Base {run};", f"sub {run}' by {last};"], "rlig")
        if has(end):
            lookup(f"{kind}OwnEnd", [f"sub {last} {end}' by tp.{kind}.end.joined;"], "rlig")


def latin_words(inv, lookup, fea):
    has = inv.has
    # liga: Latin words as on the word keys become their glyphs, whole words only: not
    # after a letter or digit, not before one. Longest words first, so "mute" is not "mu".
    # One ligature lookup holds every word; where a rule finds a whole word, the longest
    # ligature there is that word, since a longer one would be a whole word or no word.
    if has(*LETTERS) and inv.words:
        words = dict(inv.words)
        if "tp.kijetesantakalu" in inv.names:
            words["kijetesantakalu"] = "tp.kijetesantakalu"
        words = sorted(words.items(), key=lambda w: (-len(w[0]), w[0]))
        # A one-letter word is a single substitution, not a ligature: a lookup of its own.
        lookup("latinWordGlyphs", [f"sub {' '.join(word)} by {target};" for word, target in words if len(word) > 1])
        lookup("latinLetterWords", [f"sub {word} by {target};" for word, target in words if len(word) == 1])
        rules = ["ignore sub @Letter @Letter';"]
        for word, _ in words:
            marked = [f"{ch}'" for ch in word]
            nested = "latinWordGlyphs" if len(word) > 1 else "latinLetterWords"
            matched = " ".join([marked[0], "lookup", nested] + marked[1:])
            # HarfBuzz passes over U+200D when it looks for a following letter: a word
            # before the joiner is whole, and the rule that names the joiner comes first.
            rules.append(f"sub {matched} uni200D;")
            rules.append(f"ignore sub {' '.join(marked)} @Letter;")
            rules.append(f"sub {matched};")
        fea.append(f"@Letter = {glyph_list(LETTERS)};")
        lookup("latinWords", rules, "liga")
        # "[" before a word and "]" after one are the cartouche's ends.
        if has("bracketleft", "bracketright", "tp.cartoucheStart", "tp.cartoucheEnd"):
            lookup("latinCartouche", ["sub bracketleft' @Joinable by tp.cartoucheStart;",
                                      "sub @Joinable bracketright' by tp.cartoucheEnd;"], "liga")


def cls(form):
    return "".join(part.capitalize() for part in form.split("."))
