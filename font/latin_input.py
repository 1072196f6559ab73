"""The Latin input of the family "Velomarin Sitelen Pona": every layout feature typed in
Latin letters and ASCII signs, for programs where UCSUR characters are hard to type.

    toki pona          words as on the word keys, whole words only
    Toki               a word with only its first letter capital, as word processors
                       capitalise sentences (not with ss03; TOKI and tOki stay letters)
    [jan pona]         a name: [ and ] are the cartouche's ends; glyph words and Latin
    [jan Sonja]        letters inside are framed alike. The words may be joined by _
    [sona_ona]         (no gap) or written together ([sonaonanasin], read longest word
    [sonaonanasin]     first), so the name holds no break opportunity
    toki+pona          side by side (U+F1996)
    toki&pona          stacked (U+F1995), as toki U+200D pona
    toki{pona_sona}    a long glyph from the word before {
    pi{toki_pona}      long pi
    ni> ni< ni^ niv    ni pointing right, left, up, down; ni^> ni>^ ... the diagonals
    kala#1 .. #9       the word's first .. ninth alternate, as U+FE01 .. U+FE09
    zz                 the ideographic space U+3000

A joiner (+ & _) acts only between two glyph words with nothing between them, so prose
keeps its "1+2", "R&D" and "snake_case"; and none of + & _ { } [ ] # ^ < > lets a
program break the line after it. The words that are English words too (ENGLISH) are
in liga, all others in clig: turning liga off keeps "a", "open", "e" ... as letters
and leaves the rest of the words glyphs.
"""
import unicodedata

from fontTools import agl

from layout import ARROWS, form_name, glyph_list

LETTERS = ([chr(c) for c in range(ord("A"), ord("Z") + 1)] + [chr(c) for c in range(ord("a"), ord("z") + 1)]
           + ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"])
DIGITS = LETTERS[-10:]
# The first letters of glyph words: their capitals start a sentence-case word.
CAPITALS = list("AEIJKLMNOPSTUW")
ENGLISH = {"a", "ale", "ante", "e", "en", "ken", "kin", "ma", "mute", "n", "o", "open", "pan", "sin", "tan", "wan"}
DIRECTIONS = {"greater": "right", "less": "left", "asciicircum": "up", "v": "down"}
DIAGONALS = {frozenset(("up", "right")): "upright", frozenset(("down", "right")): "downright",
             frozenset(("down", "left")): "downleft", frozenset(("up", "left")): "upleft"}


def capital_copy(letter):
    return f"caps.{letter}"


COPY_WORDS = {capital_copy(c) for c in CAPITALS}


def rules(inv, lookup, fea):
    has = inv.has
    if not (has(*LETTERS) and inv.words):
        return
    letters = sorted(n for n in inv.names if is_letter(n)) + sorted("tp." + w for w in COPY_WORDS if has("tp." + w))
    fea.append(f"@LatinLetter = {glyph_list(letters)};")
    joinable = glyph_list(inv.joinable())

    # ss03: a capital that starts a glyph word becomes a copy that no rule reads.
    copies = [c for c in CAPITALS if has("tp." + capital_copy(c))]
    lookup("capitalsStay", [f"sub {c} by tp.{capital_copy(c)};" for c in copies], "ss03")

    words = dict(inv.words)
    if "tp.kijetesantakalu" in inv.names:
        words["kijetesantakalu"] = "tp.kijetesantakalu"
    if has("ideographicspace"):
        words["zz"] = "ideographicspace"

    # ni with its direction: n i and one or two of > < ^ v, as one word.
    directions = {}
    for arrow, target in inv.ni_directions():
        directions[dict(ARROWS)[arrow]] = target
    spellings = []
    for a, da in DIRECTIONS.items():
        if da in directions:
            spellings.append(([a], directions[da]))
        for b, db in DIRECTIONS.items():
            diagonal = DIAGONALS.get(frozenset((da, db)))
            if diagonal in directions:
                spellings.append(([a, b], directions[diagonal]))
    if has("tp.ni") and spellings:
        ligatures = [f"sub n i {' '.join(s)} by {t};" for s, t in spellings]
        lookup("niDirectionGlyphs", ligatures)
        body = ["ignore sub @LatinLetter n' i';"]
        for spelling, _ in sorted(spellings, key=lambda s: -len(s[0])):
            marked = ["n'", "i'"] + [f"{g}'" for g in spelling]
            body.append(f"ignore sub {' '.join(marked)} @LatinLetter;")
            body.append(f"sub n' lookup niDirectionGlyphs {' '.join(marked[1:])};")
        lookup("niDirections", body, "clig")

    # Whole words, longest first. The English ones and their capitals in liga, the others
    # in clig. A word followed by U+200D is whole: HarfBuzz passes over the joiner when it
    # looks for a following letter, so the rule that names it must come first.
    ordered = sorted(words.items(), key=lambda w: (-len(w[0]), w[0]))
    lookup("latinWordGlyphs", [f"sub {' '.join(spell(w))} by {t};" for w, t in ordered if len(w) > 1]
           + [f"sub {' '.join(spell(w.capitalize()))} by {t};" for w, t in ordered if len(w) > 1])
    lookup("latinLetterWords", [f"sub {w} by {t};" for w, t in ordered if len(w) == 1]
           + [f"sub {w.upper()} by {t};" for w, t in ordered if len(w) == 1 and w.upper() in CAPITALS])

    def word_rules(selected, compound=False):
        body = [] if compound else ["ignore sub @LatinLetter @LatinLetter';"]
        for word, _ in selected:
            nested = "latinWordGlyphs" if len(word) > 1 else "latinLetterWords"
            forms = [word] + ([word.capitalize()] if word[0].upper() in CAPITALS and not compound else [])
            for form in forms:
                marked = [f"{g}'" for g in spell(form)]
                matched = " ".join([marked[0], "lookup", nested] + marked[1:])
                if compound:
                    # Inside [ ] or { }: after the bracket, after a word, or after _.
                    for before in ("[bracketleft braceleft]", joinable, f"{joinable} underscore"):
                        body.append(f"sub {before} {matched};")
                    continue
                body.append(f"sub {matched} uni200D;")
                body.append(f"ignore sub {' '.join(marked)} @LatinLetter;")
                body.append(f"sub {matched};")
        return body

    lookup("englishWords", word_rules([w for w in ordered if w[0] in ENGLISH]), "liga")
    lookup("latinWords", word_rules([w for w in ordered if w[0] not in ENGLISH]), "clig")
    lookup("nameWords", word_rules(ordered, compound=True), "clig")

    # #1 .. #9 after a glyph: its alternates, in the order U+FE01 .. picks them.
    alternates = [f"sub {base} numbersign {DIGITS[i]} by {alt};"
                  for base, alts in sorted(inv.alternates.items()) for i, alt in enumerate(alts[:9], 1)]
    lookup("latinAlternates", alternates, "clig")

    # The joiners and the ends of names, long glyphs and long pi.
    joins = []
    if has("tp.joiner.scale"):
        joins.append(f"sub {joinable} plus' {joinable} by tp.joiner.scale;")
    if has("tp.joiner.stack"):
        joins.append(f"sub {joinable} ampersand' {joinable} by tp.joiner.stack;")
    joins.append(f"sub {joinable} underscore' {joinable} by NULL;")
    lookup("latinJoiners", joins, "clig")
    if has("bracketleft", "bracketright", "tp.cartoucheStart", "tp.cartoucheEnd"):
        # A name is [ before a glyph word or a capitalised word ([Sonja]), and whatever
        # framable follows up to ] (glyph words, letters, spaces: [jan Sonja], [Sonja
        # Lang]). "[sic]" and "[1]" stay as they are.
        capitals = sorted(n for n in inv.latin_letters if unicodedata.category(chr(agl_code(n))) == "Lu")
        fea.append(f"@LatinCapital = {glyph_list(capitals)};")
        lookup("latinCartouche", [f"sub bracketleft' {joinable} by tp.cartoucheStart;",
                                  "sub bracketleft' @LatinCapital by tp.cartoucheStart;",
                                  f"sub {joinable} bracketright' by tp.cartoucheEnd;"], "clig")

    # { }: the glyphs between take the extension one by one; a space between two of them
    # goes, since the extension spans a glyph's cell. pi{ starts long pi instead.
    for start, ext, end in (("tp.longpi.start", "tp.longpi.ext", None), ("tp.long.start", "tp.long.ext", "tp.long.end")):
        if not has(start, ext, "braceleft", "braceright"):
            continue
        tag = "Pi" if "pi" in start else "Glyph"
        lookup(f"add{tag}Extension", [f"sub {g} by {g} {ext};" for g in inv.joinable()])
        if tag == "Pi":
            if not has("tp.pi"):
                continue
            lookup("latinLongPiStart", ["sub tp.pi braceleft by tp.longpi.start;"], "clig")
        else:
            lookup("latinLongStart", [f"sub {joinable} braceleft' by {start};"], "clig")
        # The closing } stays until the run is done: it ends the run.
        # A glyph that carries its extension already (typed as UCSUR) takes no second one.
        lookup(f"latinLong{tag}", [f"ignore sub [{start} {ext}] {joinable}' {ext};",
                                   f"sub [{start} {ext}] {joinable}' lookup add{tag}Extension;",
                                   f"sub {ext} space' {joinable} by NULL;"], "clig")
        lookup(f"latinLong{tag}End", [f"sub {ext} braceright' by {end or 'NULL'};"], "clig")


def latin_names(inv, lookup, fea):
    """clig, after the syllable marks: the ] of a name. Whether a ] closes a name is known only from the name's
    start, however far back: so a reverse pass frames back from each ] over what a name
    may hold (glyph words, letters, spaces), a forward pass keeps the frames that reach
    back to a start and takes the others back, and a ] after a framed glyph is the end.
    The rlig framing then frames what a closed name holds, as for UCSUR text."""
    framable = [n for n in inv.framable() if inv.has(form_name(n, "cartouche"))]
    if not framable or not inv.has("bracketright", "tp.cartoucheStart", "tp.cartoucheEnd"):
        return
    fea.append(f"@NameFramable = {glyph_list(framable)};")
    fea.append(f"@NameFramed = {glyph_list(form_name(n, 'cartouche') for n in framable)};")
    lookup("latinNameBack", ["rsub @NameFramable' [bracketright @NameFramed] by @NameFramed;"], "clig", "IgnoreMarks")
    lookup("latinNameUnframed", ["sub @NameFramed by @NameFramable;"])
    lookup("latinNameForth", ["ignore sub [tp.cartoucheStart @NameFramed] @NameFramed';",
                              "sub @NameFramed' lookup latinNameUnframed;"], "clig", "IgnoreMarks")
    lookup("latinNameEnd", ["sub @NameFramed bracketright' by tp.cartoucheEnd;"], "clig", "IgnoreMarks")


def agl_code(name):
    return agl.AGL2UV.get(name) or int(name[3:], 16)


def spell(word):
    return [{"0": "zero"}.get(ch, ch) for ch in word]


def is_letter(name):
    """Latin letters and figures by glyph name: the ASCII ones and the accented ones."""
    if name in LETTERS:
        return True
    cp = agl.AGL2UV.get(name)
    if cp is None and name.startswith("uni") and len(name) == 7:
        try:
            cp = int(name[3:], 16)
        except ValueError:
            return False
    return cp is not None and 0xA0 <= cp <= 0x24F and unicodedata.category(chr(cp)).startswith("L")
