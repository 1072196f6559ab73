"""End-to-end tests of direct mode under Wayland.

    python3 tests/e2e/direct-wayland.py PATH/TO/velomarin ARTEFACT_DIR

Weston offers clients no protocol to type into others: direct mode says so and puts each
character on the clipboard, where another Wayland program (wl-paste) reads it. Weston
runs as in screens.py, with its X11 backend in the test's own Xvfb."""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import DELETE_KEY, SPACE_KEY, key_character  # noqa: E402
from screens import SCREEN, Wayland, WaylandProgram, start_weston  # noqa: E402
from steps import CLIPBOARD_TIMEOUT, check, describe_text, main  # noqa: E402
from xsession import poll  # noqa: E402

FALLBACK_SAID = "this desktop lets no program type into another"


def case_weston_falls_back(case):
    """With --direct under weston: the program says it cannot type there, each key's
    characters reach the clipboard, and the delete key, which can erase nothing there,
    leaves it running."""
    wayland = Wayland(case.session)
    program = WaylandProgram(wayland, case.executable, os.path.join(case.directory, "bin"))
    case.programs.append(program)
    program.start(timeout=45.0, args=["--direct"])
    program.screenshot_client(case.artefact("started"))
    check(FALLBACK_SAID in program.output(), "direct mode under weston did not say it cannot type there; "
          "output: %s" % program.output()[-1500:])
    for key, want in ((0, key_character(0)), (SPACE_KEY, "  "), (190 + 149, key_character(149))):
        program.click(key)
        got = poll(lambda: wayland.clipboard() == (True, want.encode()), CLIPBOARD_TIMEOUT, 0.05)
        check(got, "after key %d the clipboard gives %s; expected %s"
              % (key, describe_text(wayland.clipboard()[1]), describe_text(want.encode())))
    program.click(DELETE_KEY)
    check(program.process.poll() is None, "the program ended after the delete key in direct mode: %s"
          % program.output()[-1500:])


CASES = [
    ("weston", case_weston_falls_back),
]

if __name__ == "__main__":
    sys.exit(main(sys.argv, CASES, "direct-wayland.py", prepare=start_weston,
                  tools=("weston", "wl-paste", "wl-copy"), screen=SCREEN))
