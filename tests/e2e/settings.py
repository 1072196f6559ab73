"""End-to-end tests of the settings file that the windows share: window A chooses a
picture size from its options menu, window B, open at the same time, then a language,
and the file holds both choices.

    python3 tests/e2e/settings.py PATH/TO/velomarin ARTEFACT_DIR"""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from fit import OPTIONS_RECT, FittedProgram  # noqa: E402
from program import CLIENT_SIZE  # noqa: E402
from steps import SCREEN_TIMEOUT, check, main  # noqa: E402
from xsession import poll  # noqa: E402

# The options menu through the keyboard: its first submenu is the languages (German,
# English, toki pona), its second the picture's sizes (25, 38, 50, 75 pixels); Right
# opens a submenu on its first item.
FIFTY_PIXELS = ["Down", "Down", "Right", "Down", "Down", "Return"]
ENGLISH = ["Down", "Right", "Down", "Return"]


def settings_in(config):
    """The settings file's keys and values, as far as it is there."""
    try:
        with open(os.path.join(config, "velomarin", "settings.ini"), encoding="utf-8") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return {}
    return dict(line.split("=", 1) for line in lines if "=" in line and not line.startswith("["))


def choose(program, keys, label):
    """Opens the options menu with a click and walks it with the keys."""
    def popups():
        found = program.session.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid)],
                                    check=False)
        return set(found.stdout.decode().split()) if found.returncode == 0 else set()

    # The other window may lie over this one's menu button.
    program.session.run(["xdotool", "windowactivate", "--sync", program.window])
    before = popups()
    width, height = program.geometry()[0][2:]
    factor = min(width / CLIENT_SIZE[0], height / CLIENT_SIZE[1])
    x, y, w, h = (round(v * factor) for v in OPTIONS_RECT)
    program.session.run(["xdotool", "mousemove", "--window", program.window, str(x + w // 2), str(y + h // 2),
                         "click", "1"])
    check(poll(lambda: popups() - before, SCREEN_TIMEOUT, 0.1), "%s: the options menu did not open" % label)
    program.session.run(["xdotool", "key"] + keys)


def case_two_windows(case):
    """A picture size chosen in one window and a language in another: both remembered."""
    shared = os.path.join(case.directory, "config")
    first = case.start(kind=FittedProgram, subdirectory="first", env={"XDG_CONFIG_HOME": shared})
    second = case.start(kind=FittedProgram, subdirectory="second", env={"XDG_CONFIG_HOME": shared})
    choose(first, FIFTY_PIXELS, "the first window")
    check(poll(lambda: settings_in(shared).get("picture.size") == "50", SCREEN_TIMEOUT, 0.1),
          "the first window's picture size never reached the file: %s" % settings_in(shared))
    choose(second, ENGLISH, "the second window")
    check(poll(lambda: settings_in(shared).get("language") == "en", SCREEN_TIMEOUT, 0.1),
          "the second window's language never reached the file: %s" % settings_in(shared))
    second.screenshot_client(case.artefact("second-in-english"))
    values = settings_in(shared)
    check(values.get("picture.size") == "50", "the second window's language lost the first's picture size: %s"
          % values)


if __name__ == "__main__":
    sys.exit(main(sys.argv, [("two-windows", case_two_windows)], "settings.py", tools=("xprop",)))
