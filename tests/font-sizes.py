#!/usr/bin/python3
"""The size proof on small fonts built for it: it passes a set whose small glyph says why,
and fails, naming the glyph, on a small glyph with no reason and on a reason given for a
glyph of full size.

usage: font-sizes.py BUILD-FONT.py PROOF-SIZES.py
"""
import os
import subprocess
import sys
import tempfile

BUILD, PROOF = sys.argv[1], sys.argv[2]
# Three full-size ideographs fix the typical size; the fourth is the one under test.
FULL = """stroke 80
glyph ala F1902
line 150 150 850 850
line 150 850 850 150
end
glyph ijo F190C
circle 500 500 350
end
glyph lipu F192A
loop 190 150 810 150 810 850 190 850
end
"""
CASES = (
    ("a small glyph with its reason", "glyph lili F1928\nsmall drawn small by design\nline 325 600 500 400 675 600\nend\n",
     0, None),
    ("a small glyph without one", "glyph mi F1934\nline 400 440 400 600\nend\n", 1, "tp.mi"),
    ("a full-size glyph called small", "glyph sina F195E\nsmall once small\ncircle 500 500 350\nend\n", 1, "tp.sina"),
)


def main():
    failed = 0
    with tempfile.TemporaryDirectory() as scratch:
        for label, glyph, status, named in CASES:
            source, font = os.path.join(scratch, "set.strokes"), os.path.join(scratch, "set.otf")
            with open(source, "w", encoding="utf-8") as f:
                f.write(FULL + glyph)
            subprocess.run([sys.executable, BUILD, source, font], check=True, capture_output=True)
            run = subprocess.run([sys.executable, PROOF, font, os.path.join(scratch, "sizes.txt"), source],
                                 capture_output=True, text=True)
            ok = run.returncode == status and (named is None or named in run.stderr)
            failed += not ok
            print(f"{'ok  ' if ok else 'FAIL'} {label}: exit {run.returncode}{'' if ok else ': ' + run.stderr}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
