"""The test command's summary of skips finds each kind of skip in ctest's log, with its
reason, and nothing in a log of passes."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "scripts"))
import skips  # noqa: E402

LOG = """\
1/3 Testing: Cases.skipsItself
Output:
----------------------------------------------------------
[ RUN      ] Cases.skipsItself
/src/tests/test_x.cpp:87: Skipped
run by ctest under a locale
of its own
[  SKIPPED ] Cases.skipsItself (0 ms)
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] Cases.skipsItself
<end of output>
2/3 Testing: end_to_end_direct
Output:
----------------------------------------------------------
PASS typing (1.0 s)
SKIP chromium: chromium is not installed
1 passed, 0 failed
<end of output>
3/3 Testing: libreoffice_font
Output:
----------------------------------------------------------
skipped: LibreOffice is not installed
<end of output>
"""

PASSES = """\
1/1 Testing: Cases.passes
Output:
----------------------------------------------------------
[ RUN      ] Cases.passes
[       OK ] Cases.passes (0 ms)
Cases/Skipped.isAName
<end of output>
"""


def main():
    found = skips.skips(LOG.splitlines(keepends=True))
    expected = [("Cases.skipsItself", "run by ctest under a locale of its own"),
                ("end_to_end_direct", "chromium: chromium is not installed"),
                ("libreoffice_font", "LibreOffice is not installed")]
    failures = []
    if found != expected:
        failures.append("found %r, expected %r" % (found, expected))
    if skips.skips(PASSES.splitlines(keepends=True)):
        failures.append("a log of passes gave skips: %r" % skips.skips(PASSES.splitlines(keepends=True)))
    with tempfile.TemporaryDirectory() as folder:
        os.makedirs(os.path.join(folder, "Testing", "Temporary"))
        with open(os.path.join(folder, "Testing", "Temporary", "LastTest.log"), "w") as log:
            log.write(LOG)
        sys.argv = ["skips.py", folder, "the pass"]
        from io import StringIO
        out, saved = StringIO(), sys.stdout
        sys.stdout = out
        try:
            skips.main()
        finally:
            sys.stdout = saved
        said = out.getvalue()
        if not said.startswith("the pass: 3 skipped:") or "chromium is not installed" not in said:
            failures.append("the summary said: %r" % said)
    for failure in failures:
        print("FAIL", failure)
    print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
