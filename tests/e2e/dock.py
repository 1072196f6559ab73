"""End-to-end tests of the compact strip: direct mode's glyph keys (or word keys) alone,
docked at the screen's edge in the window's place.

    python3 tests/e2e/dock.py PATH/TO/velomarin ARTEFACT_DIR

Under openbox, which honours struts: the strip is a dock window a third of the screen's
height or less, its strut set and the work area shrunk by it; its keys type into a GTK
text field that keeps the focus, and its last key brings the window back. Under sway: the
strip is a layer surface whose exclusive zone the compositor keeps from the windows, and
its keys type into a Wayland client. Under weston: an ordinary window, its keys on the
clipboard."""

import json
import math
import os
import shutil
import sys
import types

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from direct import RESTORE_TIMEOUT, TextProgram, check_focus_kept, click_at_rate, glyph_codes  # noqa: E402
from pictures import ink_on_face  # noqa: E402
from program import (CLIENT_SIZE, COPY_KEY, FIRST_WORD_KEY, KEY_CHARACTERS, WINDOW_TIMEOUT, key_character,  # noqa: E402
                     key_rect)
from screens import WESTON_OUTPUT, Wayland, start_weston  # noqa: E402
from steps import CLIPBOARD_TIMEOUT, FILE_TIMEOUT, Skipped, check, describe_text, file_bytes, main  # noqa: E402
from xsession import SCREEN, START_TIMEOUT, ToolError, poll  # noqa: E402

KEY_COUNT = 150
GLYPH_KEYS = sorted(KEY_CHARACTERS)
# The strip's grid, written out as the program lays it (gui/dock.cpp): the window's key
# size and tighter gaps, scaled down in steps until it takes a third of the screen's
# height, the back key two cells wide at the right end of the last row.
KEY_SIZE, GAP, MARGIN, BACK_CELLS, SCALE_STEP, MINIMUM_SCALE = (50, 24), 4, 4, 2, 0.05, 0.5
BACK = "back"
NARROWER_OUTPUT = (1400, 800)  # sway's output made narrower while the strip is shown
OPTIONS_RECT = (1190, 510, 140, 30)  # the options menu's button in the window
# The options menu through the keyboard: its last item is the compact strip (Up, with no
# item chosen, chooses the last).
COMPACT_ITEM = ["Up", "Return"]


def _round(value):
    return int(math.floor(value + 0.5))


def dock_grid(width, height):
    """(strip height, {key index or BACK: (x, y, w, h)}) in the strip."""
    cells = KEY_COUNT + BACK_CELLS
    scale = 1.0
    while True:
        scale = max(scale, MINIMUM_SCALE)
        step_x, step_y = (KEY_SIZE[0] + GAP) * scale, (KEY_SIZE[1] + GAP) * scale
        columns = max(BACK_CELLS, int((width - 2 * MARGIN * scale + GAP * scale) / step_x))
        rows = (cells + columns - 1) // columns
        strip = _round(rows * step_y - GAP * scale + 2 * MARGIN * scale)
        if 3 * strip <= height or scale <= MINIMUM_SCALE:
            break
        scale -= SCALE_STEP
    left = (width - (columns * step_x - GAP * scale)) / 2
    top = MARGIN * scale

    def cell(column, row, span):
        x, y = _round(left + column * step_x), _round(top + row * step_y)
        return (x, y, _round(left + (column + span) * step_x - GAP * scale) - x,
                _round(top + row * step_y + KEY_SIZE[1] * scale) - y)
    places = {i: cell(i % columns, i // columns, 1) for i in range(KEY_COUNT)}
    places[BACK] = cell(columns - BACK_CELLS, rows - 1, BACK_CELLS)
    return strip, places


def typed(keys):
    return "".join(key_character(k) for k in keys)


def glyph_of(key):
    """The strip's place of a glyph or word key: the same for both."""
    return key - FIRST_WORD_KEY if key >= FIRST_WORD_KEY else key


def x_property(session, window, name):
    """The property's values as xprop says them (after '='); None when it has none."""
    said = session.run(["xprop", "-id", window, name], check=False).stdout.decode("utf-8", "replace")
    if "=" not in said:
        return None
    return [v.strip() for v in said.split("=", 1)[1].split(",")]


def work_area(session):
    said = session.run(["xprop", "-root", "_NET_WORKAREA"]).stdout.decode()
    return tuple(int(v) for v in said.split("=", 1)[1].split(",")[:4])


def viewable(session, window):
    return b"Map State: IsViewable" in session.run(["xwininfo", "-id", window], check=False).stdout


class Strip:
    """The running program's strip on X11: its dock window, where it stands, its keys."""

    def __init__(self, program, timeout=WINDOW_TIMEOUT):
        self.session = program.session
        self.window = poll(lambda: self._dock(program), timeout, 0.1)
        if not self.window:
            raise ToolError("no dock window of Velomarin became viewable; output: %s" % program.output()[-2000:])
        info = program.window_info(self.window)
        self.x, self.y = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
        self.width, self.height = int(info["Width"]), int(info["Height"])
        self.want_height, self.places = dock_grid(*SCREEN)

    def _dock(self, program):
        for window in self.session.windows_named("^Velomarin$"):
            types_said = x_property(self.session, window, "_NET_WM_WINDOW_TYPE") or []
            if types_said[:1] == ["_NET_WM_WINDOW_TYPE_DOCK"] and viewable(self.session, window):
                return window
        return None

    def click(self, key):
        x, y, w, h = self.places[key if key == BACK else glyph_of(key)]
        self.session.run(["xdotool", "mousemove", str(self.x + x + w // 2), str(self.y + y + h // 2), "click", "1"])

    def gone(self):
        return not viewable(self.session, self.window)


def check_docked(session, strip, edge, scaled=False):
    """A dock window across the screen's edge, a third of its height or less, with the
    strut that keeps it clear and the work area without it. On a scaled screen the grid
    is laid out in its logical pixels: only the bound is checked of its height, and its
    window may reach a pixel past the edge (the strut and the work area may not)."""
    width, height = SCREEN
    over = 1 if scaled else 0
    check((scaled or strip.height == strip.want_height) and 3 * strip.height <= height and strip.width == width,
          "the strip is %dx%d; expected %dx%d, at most a third of the screen's %d"
          % (strip.width, strip.height, width, strip.want_height, height))
    # The room it keeps: from the edge to its far side, on the screen.
    room = height - strip.y if edge == "bottom" else strip.y + strip.height
    check(strip.x == 0 and (height - strip.y - strip.height if edge == "bottom" else strip.y) in range(-over, 1)
          and room <= strip.height, "the strip stands at %s, %dx%d, not at the %s edge"
          % ((strip.x, strip.y), strip.width, strip.height, edge))
    strut = [int(v) for v in x_property(session, strip.window, "_NET_WM_STRUT_PARTIAL") or []]
    want = [0] * 12
    if edge == "bottom":
        want[3], want[10], want[11] = room, 0, width - 1
    else:
        want[2], want[8], want[9] = room, 0, width - 1
    check(strut == want, "the strip's _NET_WM_STRUT_PARTIAL is %s; expected %s" % (strut, want))
    area = (0, 0 if edge == "bottom" else room, width, height - room)
    check(poll(lambda: work_area(session) == area, FILE_TIMEOUT, 0.1),
          "the work area is %s with the strip; expected %s" % (work_area(session), area))
    said = session.run(["xprop", "-id", strip.window, "WM_HINTS", "WM_PROTOCOLS"]).stdout.decode()
    check("input or input focus: False" in said and "WM_TAKE_FOCUS" not in said,
          "the strip can take the focus: %s" % said)


def click_and_wait(strip, text_program, keys, before):
    """One key at a time, each once the one before it arrived (openbox's bindings lose
    presses at xdotool's full speed)."""
    for key in keys:
        strip.click(key)
        before += typed([key])
        text_program.wait_text(before, "the click on the strip's key %d" % key)
    return before


def start_compact(case, env=None):
    """Velomarin started with --compact, and its strip once its keys are drawn."""
    program = case.program(env=env)
    env = dict(case.session.env, XDG_CACHE_HOME=program.cache, **program.env)
    program.process = case.session.spawn([program.path, "--compact"], env=env, log_name=program.log_name,
                                         cwd=env["HOME"])
    return program, Strip(program)


def main_window(program):
    """The full window when it is viewable, else None."""
    for window in program.session.windows_named("^Velomarin$"):
        types_said = x_property(program.session, window, "_NET_WM_WINDOW_TYPE") or []
        if types_said[:1] == ["_NET_WM_WINDOW_TYPE_NORMAL"] and viewable(program.session, window):
            return window
    return None


def choose_compact_from_menu(program):
    """The options menu opened with a click and its compact entry chosen with the keys."""
    def popups():
        found = program.session.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid)],
                                    check=False)
        return set(found.stdout.decode().split()) if found.returncode == 0 else set()
    before = popups()
    x, y, w, h = OPTIONS_RECT
    program.session.run(["xdotool", "mousemove", "--window", program.window, str(x + w // 2), str(y + h // 2),
                         "click", "1"])
    check(poll(lambda: popups() - before, FILE_TIMEOUT, 0.1), "the options menu did not open")
    program.session.run(["xdotool", "key"] + COMPACT_ITEM)


def case_strip(case):
    """Started with --compact, the glyph keys stand in a dock at the bottom edge with its
    strut, type into the GTK field, which keeps the focus, and the strip's last key brings
    the window back (the work area whole again); from the window's options menu the strip
    comes back."""
    session = case.session
    text_program = TextProgram(case, sys.executable)
    text_program.focus()
    program, strip = start_compact(case)
    check(main_window(program) is None, "the full window is shown beside the strip")
    check_docked(session, strip, "bottom")
    check_focus_kept(text_program, "the strip came up")
    keys = [0, 17, 59, 120, 149]
    got = click_and_wait(strip, text_program, keys, "")
    check_focus_kept(text_program, "clicks on the strip")
    session.screenshot(case.artefact("strip"))

    strip.click(BACK)
    program.window = poll(lambda: main_window(program), FILE_TIMEOUT, 0.1)
    check(program.window, "the strip's last key did not bring the window back")
    check(poll(strip.gone, FILE_TIMEOUT, 0.1), "the strip stays with the window back")
    check(poll(lambda: work_area(session) == (0, 0) + SCREEN, FILE_TIMEOUT, 0.1),
          "with the strip gone the work area is %s" % (work_area(session),))
    session.screenshot(case.artefact("window-back"))
    check_focus_kept(text_program, "the window came back")

    choose_compact_from_menu(program)
    strip = Strip(program, FILE_TIMEOUT)
    check_docked(session, strip, "bottom")
    check_focus_kept(text_program, "the strip chosen from the menu")
    click_and_wait(strip, text_program, [2], got)
    check_focus_kept(text_program, "a click on the strip chosen from the menu")


def case_words_on_top(case):
    """The writer's choices in the settings file: the word keys, at the top edge; a word
    key types its glyph there."""
    config = os.path.join(case.directory, "config")
    os.makedirs(os.path.join(config, "velomarin"))
    with open(os.path.join(config, "velomarin", "settings.ini"), "w") as f:
        f.write("[General]\ncompact.edge=top\ncompact.keys=words\nversion=1\n")
    text_program = TextProgram(case, sys.executable)
    text_program.focus()
    program, strip = start_compact(case, env={"XDG_CONFIG_HOME": config})
    check_docked(case.session, strip, "top")
    click_and_wait(strip, text_program, [FIRST_WORD_KEY + 4, FIRST_WORD_KEY + 136], "")
    check_focus_kept(text_program, "clicks on the word keys")
    case.session.screenshot(case.artefact("words-on-top"))


def case_rate(case):
    """Bursts of 40 clicks on the strip at 30 and 49 a second under openbox's usual
    bindings, each begun once the borrowed keycodes were given back: every click arrives
    once, in order, as it does from the window's keys."""
    text_program = TextProgram(case, sys.executable)
    text_program.focus()
    program, strip = start_compact(case)
    got = ""
    for burst, rate in enumerate((30, 49)):
        check(poll(lambda: not glyph_codes(case.session), RESTORE_TIMEOUT, 0.2),
              "the keycodes %s still carry glyphs %.0f s after typing rested" % (glyph_codes(case.session),
                                                                                 RESTORE_TIMEOUT))
        keys = [GLYPH_KEYS[(i * (burst + 1) + burst) % len(GLYPH_KEYS)] for i in range(40)]
        points = []
        for key in keys:
            x, y, w, h = strip.places[key]
            points.append((strip.x + x + w // 2, strip.y + y + h // 2))
        click_at_rate(case.session, points, rate)
        want = got + typed(keys)
        check(poll(lambda: text_program.text() == want, FILE_TIMEOUT, 0.05),
              "after 40 clicks on the strip at %d a second the field holds %s; expected %s"
              % (rate, describe_text((text_program.text() or "")[len(got):].encode()),
                 describe_text(want[len(got):].encode())))
        got = want
    check_focus_kept(text_program, "fast clicks on the strip")


def case_scaled(case):
    """On a screen scaled to 150 % the strip, its strut and the work area are in the X
    server's own pixels: the strip ends at the screen's last row and column, and the strut
    names no pixel beyond them."""
    text_program = TextProgram(case, sys.executable)
    text_program.focus()
    program, strip = start_compact(case, env={"QT_SCALE_FACTOR": "1.5"})
    check_docked(case.session, strip, "bottom", scaled=True)
    case.session.screenshot(case.artefact("scaled"))
    check_focus_kept(text_program, "the scaled strip came up")


def sway_module():
    """direct-wayland.py's definitions: its file name has a hyphen, so it is run for them
    rather than imported."""
    path = os.path.join(HERE, "direct-wayland.py")
    module = types.ModuleType("direct_wayland")
    module.__file__ = path
    with open(path, encoding="utf-8") as source:
        exec(compile(source.read(), path, "exec"), module.__dict__)
    return module


FALLBACK_SAID = "this desktop lets no program type into another"


def output_sizes(sway):
    return [(o["rect"]["width"], o["rect"]["height"]) for o in json.loads(sway.message("-t", "get_outputs"))]


def usable_height(sway):
    """The height sway leaves the visible workspace's windows."""
    return [w["rect"]["height"] for w in json.loads(sway.message("-t", "get_workspaces")) if w["visible"]]


def shows_ink(sway, artefact, origin, rect):
    """Whether sway's output shows a caption on the key's face at rect from origin: a
    surface not drawn yet (black) has none."""
    screen = sway.screen(artefact)
    if screen is None:
        return False
    x, y, w, h = rect
    return len(ink_on_face(screen.crop((origin[0] + x, origin[1] + y, origin[0] + x + w, origin[1] + y + h)),
                           inset=3)) > 10


def case_sway(case):
    """Under sway with --compact: the strip is a layer surface at the bottom whose
    exclusive zone the windows are laid out above, its keys type into a GTK Wayland field
    that keeps the focus, and its last key brings the window's surface back."""
    for tool in ("sway", "swaymsg") + (("setpriv",) if os.geteuid() == 0 else ()):
        if not shutil.which(tool):
            raise Skipped("no %s here" % tool)
    wayland = sway_module()
    output_width, output_height = wayland.SWAY_OUTPUT
    sway = wayland.Sway(case)
    out = os.path.join(sway.home, "text-program")
    text_program = sway.spawn(["/usr/bin/python3", sway.copy(wayland.TEXT_PROGRAM), out, wayland.TEXT_TITLE],
                              "text-program.log", GDK_BACKEND="wayland")
    case.cleanups.append(lambda: case.session.stop_process(text_program))
    check(poll(lambda: file_bytes(out + ".txt") is not None and sway.focused_title() == wayland.TEXT_TITLE,
               FILE_TIMEOUT, 0.1), "the text program never had the focus under sway")
    # Sway's X11 backend opens its output at 1024 x 768 and takes the configured size a
    # moment later; the window is fitted to the screen it starts on.
    check(poll(lambda: output_sizes(sway) == [(output_width, output_height)], START_TIMEOUT, 0.1),
          "sway's output is %s, never %dx%d" % (output_sizes(sway), output_width, output_height))
    program = sway.spawn([sway.copy(case.executable), "--compact"], "velomarin-sway.log", QT_QPA_PLATFORM="wayland")
    case.cleanups.append(lambda: case.session.stop_process(program))
    strip_height, places = dock_grid(output_width, output_height)
    check(3 * strip_height <= output_height, "the grid itself is taller than a third of sway's output")
    check(poll(lambda: usable_height(sway) == [output_height - strip_height], 45.0, 0.2),
          "sway leaves the windows %s, not the %d pixels above the strip; output: %s"
          % (usable_height(sway), output_height - strip_height, case.session.log("velomarin-sway.log")[-1500:]))
    top = output_height - strip_height

    def click(key):
        x, y, w, h = places[key]
        sway.message("seat", "seat0", "cursor", "set", str(x + w // 2), str(top + y + h // 2))
        sway.message("seat", "seat0", "cursor", "press", "button1")
        sway.message("seat", "seat0", "cursor", "release", "button1")

    want = ""
    for key in (0, 60, 149):
        click(key)
        want += typed([key])
        check(poll(lambda: file_bytes(out + ".txt") == want.encode(), FILE_TIMEOUT, 0.05),
              "after a click on the strip's key %d the text program holds %s; expected %s"
              % (key, describe_text(file_bytes(out + ".txt") or b""), describe_text(want.encode())))
    check(sway.focused_title() == wayland.TEXT_TITLE, "after the clicks the focus is on %r" % sway.focused_title())
    check(poll(lambda: shows_ink(sway, case.artefact("sway-strip"), (0, top), places[0]), FILE_TIMEOUT, 0.2),
          "sway's output shows no glyph on the strip's first key (see %s)" % case.artefact("sway-strip"))

    # A narrower screen: the strip is laid out anew for it, with more rows.
    sway.message("output", "*", "resolution", "%dx%d" % NARROWER_OUTPUT)
    wayland.SWAY_OUTPUT = NARROWER_OUTPUT  # where Sway.screen finds the output's X window now
    strip_height, places = dock_grid(*NARROWER_OUTPUT)
    check(poll(lambda: usable_height(sway) == [NARROWER_OUTPUT[1] - strip_height], FILE_TIMEOUT, 0.2),
          "on a %dx%d output sway leaves the windows %s, not the %d pixels above the strip laid out for it"
          % (NARROWER_OUTPUT + (usable_height(sway), NARROWER_OUTPUT[1] - strip_height)))
    top = NARROWER_OUTPUT[1] - strip_height
    click(2)
    want += typed([2])
    check(poll(lambda: file_bytes(out + ".txt") == want.encode(), FILE_TIMEOUT, 0.05),
          "after a click on the strip laid out anew the text program holds %s; expected %s"
          % (describe_text(file_bytes(out + ".txt") or b""), describe_text(want.encode())))
    check(poll(lambda: shows_ink(sway, case.artefact("sway-narrower"), (0, top), places[2]), FILE_TIMEOUT, 0.2),
          "the strip laid out anew shows no glyph on its key (see %s)" % case.artefact("sway-narrower"))

    click(BACK)
    window_height = CLIENT_SIZE[1]
    check(poll(lambda: usable_height(sway) == [NARROWER_OUTPUT[1] - window_height], FILE_TIMEOUT, 0.2),
          "after the strip's last key sway leaves the windows %s, not the %d pixels above the window's surface"
          % (usable_height(sway), NARROWER_OUTPUT[1] - window_height))
    check(poll(lambda: shows_ink(sway, case.artefact("sway-window-back"), wayland.SURFACE_AT, key_rect(COPY_KEY)),
               FILE_TIMEOUT, 0.2),
          "the window's surface shows no keys after the strip's last key")
    check(sway.focused_title() == wayland.TEXT_TITLE, "with the window back the focus is on %r" % sway.focused_title())
    check(program.poll() is None, "Velomarin ended under sway: %s" % case.session.log("velomarin-sway.log")[-1500:])


def case_weston(case):
    """Under weston, which lets no program type into another nor put a window at an edge:
    with --compact the strip is an ordinary window (the tests' kiosk shell gives it the
    whole output, its keys standing at the top as the grid lays them out), its keys'
    characters collect on the clipboard as direct mode's do there, and its last key brings
    the window back. Last: weston's socket stays in the session's environment."""
    if not shutil.which("weston") or not shutil.which("wl-paste"):
        raise Skipped("no weston or wl-paste here")
    start_weston(case.session)
    wayland = Wayland(case.session)
    program = case.program()
    env = dict(wayland.env, XDG_CACHE_HOME=program.cache)
    program.process = case.session.spawn([program.path, "--compact"], env=env, log_name=program.log_name,
                                         cwd=env["HOME"])
    width, height = WESTON_OUTPUT
    places = dock_grid(width, height)[1]
    ox, oy = wayland.output_origin()
    # Weston's X11 backend moves its pointer by the differences between X motion events:
    # entered afresh, the two agree.
    case.session.run(["xdotool", "mousemove", str(max(ox - 10, 0)), str(max(oy - 10, 0))])
    case.session.run(["xdotool", "mousemove", str(ox + width // 2), str(oy + height // 2)])

    def drawn(artefact):
        """weston's output and the box of what is not its black background."""
        output = case.session.screenshot(artefact).crop((ox, oy, ox + width, oy + height))
        return output, output.convert("L").point(lambda v: 255 if v else 0).getbbox()

    def strip_shown():
        output, box = drawn(case.artefact("weston-strip"))
        if not box or box[2] - box[0] != width:
            return None
        x, y, w, h = places[0]
        return box if len(ink_on_face(output.crop((box[0] + x, box[1] + y, box[0] + x + w, box[1] + y + h)),
                                      inset=3)) > 10 else None
    box = poll(strip_shown, WINDOW_TIMEOUT, 0.2)
    check(box, "weston shows no strip %d wide with its keys (drawn: %s, see %s); output: %s"
          % (width, drawn(case.artefact("weston-strip"))[1], case.artefact("weston-strip"),
             program.output()[-1500:]))
    check(FALLBACK_SAID in program.output(), "under weston the strip did not say it cannot type there")

    def click(key):
        x, y, w, h = places[key]
        case.session.run(["xdotool", "mousemove", str(ox + box[0] + x + w // 2), str(oy + box[1] + y + h // 2),
                          "click", "1"])
    want = ""
    for key in (0, 149):
        click(key)
        want += typed([key])
        check(poll(lambda: wayland.clipboard() == (True, want.encode()), CLIPBOARD_TIMEOUT, 0.05),
              "after a click on the strip's key %d the clipboard gives %s; expected %s"
              % (key, describe_text(wayland.clipboard()[1]), describe_text(want.encode())))
    click(BACK)

    def window_back():
        # The window's copy key, where the strip has none.
        output, shown = drawn(case.artefact("weston-window-back"))
        x, y, w, h = key_rect(COPY_KEY)
        return shown and len(ink_on_face(output.crop((shown[0] + x, shown[1] + y, shown[0] + x + w,
                                                      shown[1] + y + h)), inset=3)) > 10
    check(poll(window_back, FILE_TIMEOUT, 0.2), "the strip's last key did not bring the window back under weston "
          "(see %s)" % case.artefact("weston-window-back"))
    check(program.process.poll() is None, "Velomarin ended under weston: %s" % program.output()[-1500:])


CASES = [
    ("strip", case_strip),
    ("words-on-top", case_words_on_top),
    ("rate", case_rate),
    ("scaled", case_scaled),
    ("sway", case_sway),
    ("weston", case_weston),
]

if __name__ == "__main__":
    sys.exit(main(sys.argv, CASES, "dock.py", tools=("xprop",)))
