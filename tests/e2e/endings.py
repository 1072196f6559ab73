"""How the programs end and what they leave: what a killed run left behind, the X server
killed under the window, the window sent SIGTERM, SIGINT and SIGHUP, and both programs
run under small limits on open files, file size and address space.

    python3 tests/e2e/endings.py PATH/TO/velomarin ARTEFACT_DIR

velomarin-typeset is taken from beside velomarin. Same conventions as run.py and the same
shared steps (steps.py)."""

import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import faults  # noqa: E402
import pictures  # noqa: E402
import steps  # noqa: E402
from program import FIRST_WORD_KEY, PICTURE_NAME, RENDER_KEY, SPACE_KEY, Program, key_centre, key_character  # noqa: E402
from steps import check, copy_line, describe_text, file_bytes, temporary_files  # noqa: E402
from xsession import Session, ToolError, poll  # noqa: E402

BUSY_TIMEOUT = 120.0     # a bound for a long line on one core of a machine CI keeps busy
LONG_LINE = 3000          # characters: the memory case of the limits
RENDER_LINE = 10000       # characters: a render that takes a while, on one core
OLD_PICTURE = b"the picture of an earlier run\n"
EXIT_CODES = {signal.SIGTERM: 0, signal.SIGHUP: 0, signal.SIGINT: 130}


def ended_how(code):
    if code is None:
        return "no end yet"
    return "killed by %s" % signal.Signals(-code).name if code < 0 else "exit code %d" % code


def no_temporaries(*folders):
    left = {folder: temporary_files(folder) for folder in folders if os.path.isdir(folder)}
    left = {folder: names for folder, names in left.items() if names}
    check(not left, "temporary files left behind: %s" % left)


def font_folder(program):
    return os.path.join(program.cache, "velomarin")


def type_long_line(session, program, characters=LONG_LINE):
    """One burst of clicks on a glyph key; waits until they are all on the line."""
    x, y = key_centre(0)
    session.run(["xdotool", "mousemove", "--window", program.window, str(x), str(y),
                 "click", "--repeat", str(characters), "--delay", "0", "1"], timeout=BUSY_TIMEOUT)
    got = copy_line(session, program, BUSY_TIMEOUT)
    check(got == key_character(0).encode() * characters,
          "after %d clicks the line holds %d characters" % (characters, len(got.decode("utf-8", "replace"))))


def cpu_ticks(process):
    """User and system time the process has used, in clock ticks."""
    with open("/proc/%d/stat" % process.pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


RENDER_TICKS = 2   # CPU time after the picture key that shows the picture is being made
ONE_CORE = ["taskset", "-c", "0"]  # the picture made on one core takes long enough to be caught


def begin_render(session, program):
    """Clicks the picture key and returns once the program is making the picture: it is
    using the processor, and the other program's text is still on the clipboard, which
    the picture key changes only at its end. Returns whether the end was already reached."""
    holder = session.offer_text("velomarin-endings-before-render")
    before = cpu_ticks(program.process)
    program.click(RENDER_KEY)
    begun = poll(lambda: holder.poll() is not None or cpu_ticks(program.process) - before >= RENDER_TICKS,
                 BUSY_TIMEOUT, 0.002)
    check(begun, "the program did not begin the picture within %.0f s" % BUSY_TIMEOUT)
    return holder.poll() is not None


def render_and_wait(session, program):
    """Clicks the picture key and waits until the command is done: the clipboard changes
    once, at its end, to the picture or to nothing."""
    holder = session.offer_text("velomarin-endings-before-render")
    program.click(RENDER_KEY)
    done = poll(lambda: holder.poll() is not None or program.process.poll() is not None, BUSY_TIMEOUT, 0.05)
    check(done, "the picture key was not done within %.0f s" % BUSY_TIMEOUT)


def wait_end(program, timeout=BUSY_TIMEOUT):
    code = program.wait_exit(timeout)
    check(code is not None, "the program was still running %.0f s later" % timeout)
    return code


# --- the X server killed ------------------------------------------------------------------

def case_display_killed(rendering, case):
    """The X server dies under the window: the program ends with a non-zero exit code of
    its own, not by a signal, and leaves no temporary file."""
    own = Session()
    try:
        own.start()
        faults.openbox_without_mouse_bindings(own)
        program = Program(own, case.executable, os.path.join(case.directory, "bin"), case.session.cache)
        program.start(prefix=ONE_CORE)
        if rendering:
            type_long_line(own, program, RENDER_LINE)
            if begin_render(own, program):
                print("note: the X server went only after the picture was done", flush=True)
        # The session's own server: an Xvfb of a start given up may still run beside it.
        own.server.kill()
        code = wait_end(program)
        check(code > 0, "with the X server gone the program ended with %s; output: %s"
              % (ended_how(code), program.output()[-1500:]))
        no_temporaries(program.directory, font_folder(program))
    finally:
        own.close()


# --- signals -------------------------------------------------------------------------------

def case_signal(number, rendering, case):
    """SIGTERM and SIGHUP end the window as a close does (exit code 0), SIGINT with 130;
    a picture under way is finished and written first."""
    program = case.program().start(prefix=ONE_CORE)
    path = os.path.join(program.directory, PICTURE_NAME)
    finished_first = False
    if rendering:
        type_long_line(case.session, program, RENDER_LINE)
        finished_first = begin_render(case.session, program)
    else:
        program.click(0, FIRST_WORD_KEY + 17, SPACE_KEY)
    program.process.send_signal(number)
    code = wait_end(program)
    check(code == EXIT_CODES[number], "after %s the program ended with %s, expected exit code %d; output: %s"
          % (number.name, ended_how(code), EXIT_CODES[number], program.output()[-1500:]))
    if rendering:
        png = file_bytes(path)
        check(png is not None, "the picture under way when %s came was not written" % number.name)
        width, _ = pictures.decode(png).size
        check(width > RENDER_LINE * 5, "the picture of %d characters is only %d pixels wide" % (RENDER_LINE, width))
        if finished_first:
            print("note: %s came only after the picture was done" % number.name, flush=True)
    no_temporaries(program.directory, font_folder(program))


# --- what a killed run left behind -------------------------------------------------------------

def temporary_name(target, slot):
    """The temporary name in the slot that a writer of the file named `target` uses:
    FNV-1a of the name in five base-36 digits, then the slot's digit."""
    value = 2166136261
    for byte in target.encode():
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    code = ""
    for _ in range(5):
        code += "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36]
        value //= 36
    return ".velomarin~%s%d~partial" % (code, slot)


def case_stale_temporaries(case):
    """The window's start removes old temporaries of the files it writes (the picture,
    the font, its ink file), found under their own names without reading the folders; a
    fresh one, a link, another file's and another pattern stay."""
    program = case.program(cache=os.path.join(case.directory, "cache"))
    os.makedirs(font_folder(program), 0o700)
    an_hour_ago = time.time() - 3600
    kept, removed = [], []
    for folder, target in ((program.directory, PICTURE_NAME), (font_folder(program), "nasin-nanpa-ucsur.otf"),
                           (font_folder(program), "nasin-nanpa-ucsur.inks")):
        for name, old, kind, gone in ((temporary_name(target, 0), True, "file", True),
                                      (temporary_name(target, 3), True, "file", True),
                                      (temporary_name(target, 1), False, "file", False),
                                      (temporary_name(target, 2), True, "link", False),
                                      (".velomarin~Old123~partial", True, "file", False),
                                      (".vavazoduv.png.Old123", True, "file", False),
                                      (".velomarin-Old123", True, "file", False)):
            path = os.path.join(folder, name)
            if os.path.lexists(path):
                continue
            if kind == "link":
                os.symlink(os.path.join(case.directory, "elsewhere"), path)
            else:
                with open(path, "wb") as f:
                    f.write(b"left over")
            if old:
                os.utime(path, (an_hour_ago, an_hour_ago), follow_symlinks=False)
            (removed if gone else kept).append(path)
    program.start()
    check(not [p for p in removed if os.path.lexists(p)], "old temporaries still there: %s"
          % [p for p in removed if os.path.lexists(p)])
    check(all(os.path.lexists(p) for p in kept), "removed what was not an old temporary of ours: %s"
          % [p for p in kept if not os.path.lexists(p)])


# --- resource limits -----------------------------------------------------------------------

# Small enough that every program meets it: too few descriptors to load Qt's platform
# plugin, files far smaller than the font or the picture, an address space in which the
# long line's picture is made only with luck.
LIMITS = {
    "open-files": ["--nofile=4"],
    "file-size": ["--fsize=16384"],
    "address-space": ["--as=%d" % (150 << 20)],
}


def skip_where_limit_cannot_hold(limit, executable, checks_types=False):
    """checks_types: the program's own classes with virtual functions are in play, whose
    every use UndefinedBehaviorSanitizer checks by probing memory through a pipe: with no
    descriptor to spare it takes each object for a bad one."""
    with open(executable, "rb") as f:
        sanitized = b"__asan_init" in f.read()
    if limit == "address-space" and sanitized:
        raise steps.Skipped("AddressSanitizer reserves more address space than this limit allows")
    if limit == "open-files" and sanitized and checks_types:
        raise steps.Skipped("UndefinedBehaviorSanitizer needs descriptors of its own to check an object's type")


def check_written_or_kept(path, clipboard_png=None):
    """The picture file is either the old one, untouched, or a whole new picture (the
    clipboard's, when known)."""
    data = file_bytes(path)
    check(data is not None, "%s is gone" % PICTURE_NAME)
    if data == OLD_PICTURE:
        return False
    check(data.startswith(b"\x89PNG"), "%s is neither the old file nor a picture: %d bytes" % (PICTURE_NAME, len(data)))
    pictures.decode(data)
    if clipboard_png is not None:
        check(data == clipboard_png, "%s is not the picture on the clipboard" % PICTURE_NAME)
    return True


def case_typesetter_limit(limit, case):
    """velomarin-typeset under the limit, with an empty font cache and with the font in
    place: exit 0 with the whole picture written, or 1 with the old file untouched and a
    message; never a signal, never a temporary file left."""
    typesetter = os.path.join(os.path.dirname(case.executable), "velomarin-typeset")
    skip_where_limit_cannot_hold(limit, typesetter, checks_types=True)
    cache = os.path.join(case.directory, "cache")
    os.mkdir(cache, 0o700)
    env = dict(case.session.env, XDG_CACHE_HOME=cache)
    text = " ".join(["toki pona mi moku"] * (LONG_LINE // 4))
    out = os.path.join(case.directory, PICTURE_NAME)
    for stage in ("empty cache", "font cached"):
        if stage == "font cached":
            subprocess.run([typesetter, "-o", os.path.join(case.directory, "scratch.png"), "a"], env=env,
                           capture_output=True, timeout=BUSY_TIMEOUT, check=True)
        with open(out, "wb") as f:
            f.write(OLD_PICTURE)
        result = subprocess.run(["prlimit"] + LIMITS[limit] + ["--", typesetter, "-o", out, text], env=env,
                                capture_output=True, timeout=BUSY_TIMEOUT)
        said = result.stderr.decode("utf-8", "replace").strip()
        check(result.returncode in (0, 1), "%s, under %s velomarin-typeset ended with %s: %s"
              % (stage, " ".join(LIMITS[limit]), ended_how(result.returncode), said[-1500:]))
        written = check_written_or_kept(out)
        check(written == (result.returncode == 0), "%s: exit code %d, yet %s" % (
            stage, result.returncode, "the picture was written" if written else "the old file is still there"))
        if result.returncode:
            check("velomarin-typeset:" in said, "%s: it failed without saying why: %s" % (stage, said[-1500:]))
        no_temporaries(case.directory, os.path.join(cache, "velomarin"))
        print("note: typesetter under %s, %s: %s %s" % (limit, stage, ended_how(result.returncode),
                                                        said.splitlines()[-1:]), flush=True)


def case_window_limit(limit, case):
    """The window under the limit: it either does not start, with a non-zero exit code, or
    runs on: the long line survives the picture key, the picture file is the old one or
    the whole new one, and later keys work."""
    skip_where_limit_cannot_hold(limit, case.executable)
    program = case.program(cache=os.path.join(case.directory, "cache"))
    os.mkdir(program.cache, 0o700)
    path = os.path.join(program.directory, PICTURE_NAME)
    with open(path, "wb") as f:
        f.write(OLD_PICTURE)
    try:
        program.start(prefix=["prlimit"] + LIMITS[limit] + ["--"])
    except ToolError:
        code = program.wait_exit(5.0)
        check(code is not None and code > 0, "under %s the window did not start and ended with %s: %s"
              % (" ".join(LIMITS[limit]), "nothing" if code is None else ended_how(code), program.output()[-1500:]))
        check(file_bytes(path) == OLD_PICTURE, "the window that did not start changed %s" % PICTURE_NAME)
        no_temporaries(program.directory, font_folder(program))
        print("note: window under %s: did not start (%s)" % (limit, ended_how(code)), flush=True)
        return
    session = case.session
    type_long_line(session, program)
    render_and_wait(session, program)
    targets = session.clipboard_targets()
    check(program.process.poll() is None, "the window ended at the picture key under %s: %s; output: %s"
          % (" ".join(LIMITS[limit]), ended_how(program.process.returncode), program.output()[-1500:]))
    png = session.clipboard("image/png")[1] if targets and "image/png" in targets else None
    # Each delivery stands alone: short of memory the file may be written and the
    # clipboard's bitmap not made, but neither is ever half a picture.
    written = check_written_or_kept(path, png)
    no_temporaries(program.directory, font_folder(program))
    program.click(4)
    got = copy_line(session, program, BUSY_TIMEOUT)
    want = key_character(0).encode() * LONG_LINE + key_character(4).encode()
    check(got == want, "after the picture key and one more key the line is %s, not the long line and the key"
          % describe_text(got[-16:]))
    print("note: window under %s: picture %s, file %s" % (limit, "on the clipboard" if png else "not made",
                                                          "written" if written else "kept"), flush=True)


def with_args(function, *args):
    return lambda case: function(*args, case)


CASES = [("stale-temporaries", case_stale_temporaries),
         ("display-killed-idle", with_args(case_display_killed, False)),
         ("display-killed-rendering", with_args(case_display_killed, True))]
for number in EXIT_CODES:
    for rendering in (False, True):
        CASES.append(("%s-%s" % (number.name.lower(), "rendering" if rendering else "idle"),
                      with_args(case_signal, number, rendering)))
for limit in LIMITS:
    CASES.append(("limit-%s-typesetter" % limit, with_args(case_typesetter_limit, limit)))
    CASES.append(("limit-%s-window" % limit, with_args(case_window_limit, limit)))


if __name__ == "__main__":
    sys.exit(steps.main(sys.argv, CASES, "endings.py", faults.openbox_without_mouse_bindings))
