#!/usr/bin/python3
"""The installed family in LibreOffice Writer: a small document in "Velomarin Sitelen Pona"
converted to PDF headless, the page rasterised, and the words found drawn as glyphs.

usage: libreoffice-font.py LATIN.otf ARTEFACTS

Writer autocorrects the text as a writer types it, capitals at sentence starts among it;
the document holds it as it comes out: "Toki pona li pona." The pages' pictures stay in
ARTEFACTS for a person to look at, with a page of the rest of the Latin input. Exits 77 (skipped) when LibreOffice or pdftoppm is not
installed.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

LATIN, ARTEFACTS = sys.argv[1:3]
SKIP = 77

DOCUMENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls>
  <style:font-face style:name="{family}" svg:font-family="'{family}'"/>
 </office:font-face-decls>
 <office:automatic-styles>
  <style:style style:name="P1" style:family="paragraph">
   <style:text-properties style:font-name="{family}" fo:font-size="{size}pt" fo:letter-spacing="{spacing}"/>
  </style:style>
 </office:automatic-styles>
 <office:body><office:text><text:p text:style-name="P1">{text}</text:p></office:text></office:body>
</office:document>
"""


def ink_columns(image):
    """Columns of the page that hold ink, as runs (x0, x1)."""
    grey = image.convert("L")
    width, height = grey.size
    pixels = grey.load()
    inked = [any(pixels[x, y] < 128 for y in range(height)) for x in range(width)]
    runs, start = [], None
    for x, on in enumerate(inked + [False]):
        if on and start is None:
            start = x
        elif not on and start is not None:
            runs.append((start, x - 1))
            start = None
    return runs


def render(soffice, scratch, text, family, name, spacing="normal"):
    env = dict(os.environ, HOME=scratch)
    source = os.path.join(scratch, name + ".fodt")
    with open(source, "w", encoding="utf-8") as f:
        f.write(DOCUMENT.format(family=family, size=40, text=text, spacing=spacing))
    profile = "file://" + os.path.join(scratch, "profile")
    run = subprocess.run([soffice, f"-env:UserInstallation={profile}", "--headless", "--convert-to", "pdf",
                          "--outdir", scratch, source], capture_output=True, text=True, env=env, timeout=240)
    pdf = os.path.join(scratch, name + ".pdf")
    if run.returncode != 0 or not os.path.exists(pdf):
        raise AssertionError(f"soffice: {run.returncode} {run.stdout} {run.stderr}")
    subprocess.run(["pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf,
                    os.path.join(scratch, name)], check=True, env=env)
    page = os.path.join(scratch, name + ".png")
    shutil.copy(page, os.path.join(ARTEFACTS, f"libreoffice-{name}.png"))
    image = Image.open(page)
    return image.crop((0, 0, image.width, image.height // 3))


def main():
    soffice = shutil.which("soffice")
    if not soffice or not shutil.which("pdftoppm"):
        print("skipped: LibreOffice (libreoffice-writer-nogui) or pdftoppm (poppler-utils) is not installed")
        sys.exit(SKIP)
    os.makedirs(ARTEFACTS, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        # The family as a user font of this run alone.
        fonts = os.path.join(scratch, ".fonts")
        os.makedirs(fonts)
        shutil.copy(LATIN, fonts)
        family = "Velomarin Sitelen Pona"
        glyphs = render(soffice, scratch, "Toki pona li pona.", family, "glyphs")
        letters = render(soffice, scratch, "Toki pona li pona.", "DejaVu Sans", "letters")
        # For the person looking: the rest of the Latin input and accented text, wrapped.
        render(soffice, scratch, "jan [sona_ona_nasin_jan_a] li pona. toki+pona toki&amp;pona pi{toki pona} "
               "ni&gt; kala#1 — “Café” naïve Łódź…", family, "syntax")
        # A name and a long glyph letter spaced by 0.2 em (8 points at 40): one closed
        # frame and one unbroken bar still.
        spaced = render(soffice, scratch, "\U000F1990\U000F1911\U000F196C\U000F1954\U000F1961\U000F1991", family,
                        "letter-spaced", "8pt")
        spaced_long = render(soffice, scratch, "\U000F1997\U000F196C\U000F1999\U000F1954\U000F1999\U000F1961"
                             "\U000F1999\U000F1998", family, "letter-spaced-long", "8pt")
    # Four glyphs and a full stop: five inked shapes (the glyphs' parts may split, a
    # word's letters would be 14); and wider than the same words in letters would be.
    got, letter_runs = ink_columns(glyphs), ink_columns(letters)
    groups = merge(got, gap=6)
    failures = []
    if not 4 <= len(groups) <= 6:
        failures.append(f"the page shows {len(groups)} shapes, not 4 glyphs and a full stop: {groups}")
    if len(letter_runs) < 12:
        failures.append(f"the letters' page shows only {len(letter_runs)} shapes: the comparison proves nothing")
    failures += bar_faults(spaced, "the name's frame", ("top", "bottom"))
    failures += bar_faults(spaced_long, "the long glyph", ("bottom",))
    if failures:
        print("FAIL " + "; ".join(failures))
        sys.exit(1)
    print(f"ok   LibreOffice draws 'Toki pona li pona.' as {len(groups)} glyphs and signs "
          f"(page in {ARTEFACTS}/libreoffice-glyphs.png)")


def bar_faults(image, what, sides):
    """What keeps the one structure on the page from being closed: each bar of sides one
    dark run in its rows near the ink's top or bottom, as wide as the ink but for the
    corners."""
    grey = image.convert("L")
    width, height = grey.size
    pixels = grey.load()
    rows = [y for y in range(height) if any(pixels[x, y] < 128 for x in range(width))]
    columns = ink_columns(image)
    if not rows or not columns:
        return [f"letter spaced, {what} drew nothing"]
    ink_width = columns[-1][1] - columns[0][0] + 1
    faults = []
    for name, band in (("top", rows[:3]), ("bottom", rows[-3:])):
        if name not in sides:
            continue
        longest = 0
        for y in band:
            run = 0
            for x in range(width):
                run = run + 1 if pixels[x, y] < 128 else 0
                longest = max(longest, run)
        if longest < 0.8 * ink_width:
            faults.append(f"letter spaced, {what}: the {name} bar runs {longest} of {ink_width} px")
    return faults


def merge(runs, gap):
    merged = []
    for x0, x1 in runs:
        if merged and x0 - merged[-1][1] <= gap:
            merged[-1] = (merged[-1][0], x1)
        else:
            merged.append((x0, x1))
    return merged


if __name__ == "__main__":
    main()
