"""Fault and load tests: the real program in its own X server, with a full file system,
odd things at the places of its picture and its font, a very long line, a burst of
clicks, another program taking the clipboard and a damaged font file.

    python3 tests/e2e/faults.py PATH/TO/velomarin ARTEFACT_DIR

Same conventions as run.py, and the same shared steps (steps.py); cases this machine can't
set up (a tmpfs without root, say) are skipped with the reason."""

import errno
import functools
import os
import random
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import ImageOps  # noqa: E402

import pictures  # noqa: E402
import steps  # noqa: E402
from program import (CLEAR_KEY, CLIENT_SIZE, DELETE_KEY, FIRST_WORD_KEY, FONT_FILE,  # noqa: E402
                     KEY_CHARACTERS, PICTURE_NAME, PREVIEW_AT, RENDER_KEY, SPACE_KEY, key_centre, key_character)
from steps import (Failed, Skipped, check, check_picture_pixels, clipboard_pictures, copy_line,  # noqa: E402
                 describe_text, file_bytes, make_unwritable, read_file, temporary_files, wait_preview)
from xsession import START_TIMEOUT, ToolError, poll  # noqa: E402

FILE_TIMEOUT = steps.FILE_TIMEOUT
BUSY_TIMEOUT = 60.0         # the program working through thousands of queued clicks or a huge picture
LINE = [0, 17, 92, 33]      # a short line typed in several cases


# openbox's usual bindings focus and raise a window on a press inside it: it grabs the
# buttons there and lets each press through only after handling it, and at xdotool's full
# speed that loses presses before any program sees them (xev loses them too). These runs
# use an openbox without mouse bindings, so that what the program gets is what was sent.
OPENBOX_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <mouse><dragThreshold>1</dragThreshold></mouse>
</openbox_config>
"""


def wm_check_window(session):
    result = session.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
    return result.stdout.split()[-1] if result.returncode == 0 and b"window id" in result.stdout else None


def openbox_without_mouse_bindings(session):
    """Replaces the session's openbox by one without mouse bindings."""
    config = os.path.join(session.root, "openbox-rc.xml")
    with open(config, "w") as f:
        f.write(OPENBOX_CONFIG)
    old_wm = [p for p in session.processes if p.args[0] == "openbox"]
    old_check = wm_check_window(session)
    session.spawn(["openbox", "--replace", "--config-file", config], log_name="openbox.log")
    def taken_over():
        return all(p.poll() is not None for p in old_wm) and wm_check_window(session) not in (None, old_check)

    replaced = poll(taken_over, START_TIMEOUT, 0.1) and session.wait_wm_manages()
    if not replaced:
        raise ToolError("openbox without mouse bindings did not take over: %s" % session.log("openbox.log").strip())
    for process in old_wm:
        session.stop_process(process)


def typed(keys):
    """The UTF-8 text the keys leave on the line, worked out from the keys alone."""
    line = []
    for key in keys:
        if key == SPACE_KEY:
            line += [" ", " "]
        elif key == DELETE_KEY:
            line = line[:-1]
        elif key == CLEAR_KEY:
            line = []
        else:
            line.append(key_character(key))
    return "".join(line).encode("utf-8")


def check_keys_work(case, program, keys=(0, 92, FIRST_WORD_KEY + 17, SPACE_KEY, 33)):
    """Clicks keys on an empty line and checks that copying gives their text."""
    program.click(CLEAR_KEY, *keys)
    got = copy_line(case.session, program)
    check(got == typed(keys), "keys %s then copy gave %s; expected %s"
          % (list(keys), describe_text(got), describe_text(typed(keys))))


def render(case, program, label):
    """Clicks the picture key and waits for the new picture on the clipboard and in the
    preview. Another program's text is put on the clipboard first, so that a picture
    seen there is the new one. Returns the PNG bytes and the picture."""
    session = case.session
    holder = session.offer_text("velomarin-faults-before-render")
    program.click(RENDER_KEY)
    try:
        png, bmp = clipboard_pictures(session)
    finally:
        session.stop_process(holder)
    picture = check_picture_pixels(png, bmp)
    wait_preview(program, picture, case.artefact(label))
    return png, picture


def built_font(case, _cache={}):
    """The font file as the program writes it into an empty cache (learnt once a run)."""
    if "font" not in _cache:
        cache = os.path.join(case.directory, "first-cache")
        os.mkdir(cache, 0o700)
        program = case.start(subdirectory="first-run", cache=cache)
        program.stop()
        data = file_bytes(os.path.join(cache, FONT_FILE))
        check(data and data[:4] in (b"OTTO", b"\x00\x01\x00\x00"), "the program wrote no font into an empty cache")
        _cache["font"] = data
    return _cache["font"]


# --- a full file system ----------------------------------------------------------------

def mount_tmpfs(case, path, size):
    if os.geteuid() != 0:
        raise Skipped("mounting a tmpfs needs root")
    os.mkdir(path)
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d,mode=0755" % size, "tmpfs", path],
                            capture_output=True, timeout=10)
    if result.returncode != 0:
        raise Skipped("mount -t tmpfs failed: %s" % result.stderr.decode("utf-8", "replace").strip())


def unmount(path):
    for args in (["umount", path], ["umount", "-l", path]):
        if subprocess.run(args, capture_output=True, timeout=10).returncode == 0:
            return
    print("note: could not unmount %s" % path, flush=True)


def fill(path):
    """Writes zeros to a new file until the file system has no room left."""
    chunk = 1 << 16
    with open(path, "wb", buffering=0) as f:
        while chunk:
            try:
                f.write(bytes(chunk))
            except OSError as error:
                if error.errno != errno.ENOSPC:
                    raise
                chunk //= 2


def case_full_file_system(case):
    """The picture can't be written for want of room: the previous file stays whole, no
    temporary file is left, and the preview and the clipboard get the new picture. Once
    there is room again the file is replaced."""
    mount = os.path.join(case.directory, "fs")
    executable_size = os.stat(case.executable).st_size
    mount_tmpfs(case, mount, (executable_size // 4096 + 16) * 4096)   # the copy and 64 KiB
    program = None
    try:
        program = case.start(subdirectory="fs")
        path = os.path.join(mount, PICTURE_NAME)
        program.click(*LINE)
        first_png, first_picture = render(case, program, "short")
        first = file_bytes(path)
        check(first == first_png, "with room on the disk, %s is %s, not the clipboard's %d-byte picture"
              % (PICTURE_NAME, "missing" if first is None else "%d bytes" % len(first), len(first_png)))
        inode = os.stat(path).st_ino

        filler = os.path.join(mount, "filler")
        fill(filler)
        room = os.statvfs(mount)
        check(room.f_bavail == 0, "the tmpfs still has %d blocks free after filling it" % room.f_bavail)
        program.click(142, 148, SPACE_KEY, 4)
        png, picture = render(case, program, "full")
        check(picture.size[0] > first_picture.size[0], "the longer line's picture is %dx%d, the short one's %dx%d"
              % (picture.size + first_picture.size))
        now = file_bytes(path)
        check(now == first and os.stat(path).st_ino == inode,
              "on the full disk the previous %s was changed: %s" % (PICTURE_NAME, "gone" if now is None else
                                                                   "%d bytes, were %d" % (len(now), len(first))))
        check(not temporary_files(mount), "temporary files left on the full disk: %s" % temporary_files(mount))

        os.unlink(filler)
        program.click(2)
        png, _ = render(case, program, "room-again")
        check(file_bytes(path) == png, "with room again, %s is not the new picture" % PICTURE_NAME)
        names = sorted(os.listdir(mount))
        check(names == sorted(["velomarin", PICTURE_NAME]), "files on the tmpfs: %s" % names)
    finally:
        if program:
            program.stop()
        unmount(mount)


# --- odd things at the picture's place ---------------------------------------------------

def case_picture_path_is_directory(case):
    """A directory where the picture would go: preview and clipboard still get it, and
    the directory and what is in it stay as they were."""
    program = case.program()
    path = os.path.join(program.directory, PICTURE_NAME)
    os.mkdir(path)
    with open(os.path.join(path, "inside"), "wb") as f:
        f.write(b"kept")
    program.start()
    program.click(*LINE)
    render(case, program, "preview")
    check(os.path.isdir(path) and not os.path.islink(path), "%s is no longer a directory" % PICTURE_NAME)
    check(os.listdir(path) == ["inside"] and read_file(os.path.join(path, "inside")) == b"kept",
          "the directory's content changed: %s" % os.listdir(path))
    check(not temporary_files(program.directory), "temporary files left: %s" % temporary_files(program.directory))
    check(program.process.poll() is None, "the program ended")


def case_picture_path_is_link(case):
    """A symbolic link where the picture goes, to a file and to nowhere: the link is
    replaced by the picture, never written through."""
    program = case.start()
    path = os.path.join(program.directory, PICTURE_NAME)
    elsewhere = os.path.join(case.directory, "elsewhere")
    os.mkdir(elsewhere)
    target = os.path.join(elsewhere, "notes.txt")
    with open(target, "wb") as f:
        f.write(b"someone else's file\n")
    missing = os.path.join(elsewhere, "not-there.png")

    program.click(*LINE)
    for label, link_to in (("to-file", target), ("dangling", missing)):
        if os.path.lexists(path):
            os.unlink(path)
        os.symlink(link_to, path)
        program.click(120)
        png, _ = render(case, program, label)
        check(not os.path.islink(path) and os.path.isfile(path),
              "with a link %s, %s is not a regular file after rendering" % (label, PICTURE_NAME))
        check(read_file(path) == png, "with a link %s, %s is not the picture" % (label, PICTURE_NAME))
        check(read_file(target) == b"someone else's file\n", "the link's target %s was changed" % target)
        check(not os.path.lexists(missing), "the dangling link's target %s was created" % missing)
        check(not temporary_files(program.directory), "temporary files left: %s" % temporary_files(program.directory))


# --- the font cache folder -----------------------------------------------------------------

def unwritable_folder(case, cache):
    folder = os.path.join(cache, "velomarin")
    os.mkdir(folder, 0o700)
    make_unwritable(case, folder, 0o500, 0o700)
    return lambda: check(os.listdir(folder) == [], "the unwritable font folder holds %s" % os.listdir(folder))


def folder_is_file(case, cache):
    folder = os.path.join(cache, "velomarin")
    with open(folder, "wb") as f:
        f.write(b"not a folder\n")
    return lambda: check(os.path.isfile(folder) and read_file(folder) == b"not a folder\n",
                         "the file at the font folder's place was changed")


def font_is_link(case, cache):
    """A link at the font's place to a file of the font's very length, but other bytes:
    neither written through nor taken as the font."""
    font = built_font(case)
    os.mkdir(os.path.join(cache, "velomarin"), 0o700)
    target = os.path.join(case.directory, "other-file")
    other = random.Random(4).randbytes(len(font))
    with open(target, "wb") as f:
        f.write(other)
    path = os.path.join(cache, FONT_FILE)
    os.symlink(target, path)

    def after():
        check(read_file(target) == other, "the link's target was written through")
        check(not os.path.islink(path) and read_file(path) == font,
              "the link at the font's place was not replaced by the font")
    return after


def case_font_folder(prepare, case):
    cache = os.path.join(case.directory, "cache")
    os.mkdir(cache, 0o700)
    check_after = prepare(case, cache)
    program = case.start(cache=cache)
    check_keys_work(case, program)
    check_after()
    check(program.process.poll() is None, "the program ended")


# --- load --------------------------------------------------------------------------------------

def case_long_line(case):
    """5,000 characters clicked in one burst: rendering the line works or fails quietly,
    and the program goes on working."""
    session = case.session
    program = case.start()
    path = os.path.join(program.directory, PICTURE_NAME)
    x, y = key_centre(0)
    session.run(["xdotool", "mousemove", "--window", program.window, str(x), str(y),
                 "click", "--repeat", "5000", "--delay", "0", "1"], timeout=BUSY_TIMEOUT)
    others = [17, 92, SPACE_KEY, FIRST_WORD_KEY + 140]
    program.click(*others)
    keys = [0] * 5000 + others
    got = copy_line(session, program, BUSY_TIMEOUT)
    check(got == typed(keys), "the burst of 5,000 clicks and %d more keys left %d characters on the line, "
          "expected %d" % (len(others), len(got.decode("utf-8", "replace")), len(typed(keys).decode())))

    # The picture key takes the clipboard from the other program once, when it has done
    # with the picture: the picture, or nothing when none could be made.
    started = time.monotonic()
    holder = session.offer_text("velomarin-faults-before-render")
    program.click(RENDER_KEY)
    ended = program.process.poll
    reached = poll(lambda: holder.poll() is not None or ended() is not None, BUSY_TIMEOUT, 0.2)
    targets = poll(lambda: ended() is not None or session.clipboard_targets(), BUSY_TIMEOUT, 0.2) if reached else []
    check(ended() is None, "the program ended with the long line (exit code %s); output: %s"
          % (program.process.returncode, program.output()[-2000:]))
    check(reached, "the program did not get to the picture key within %.0f s" % BUSY_TIMEOUT)
    check(targets, "the program did not answer for the clipboard within %.0f s of the picture key" % BUSY_TIMEOUT)
    if "image/png" in targets:
        ok, png = session.clipboard("image/png")
        check(ok and png == file_bytes(path), "the long line's image/png is not the file %s" % PICTURE_NAME)
        picture = pictures.decode(png)
        ink = ImageOps.invert(picture).getbbox()
        w, h = picture.size
        check(ink and (ink[0], ink[1], w - ink[2], h - ink[3]) == (6, 6, 6, 6),
              "the long line's %dx%d picture has ink at %s, not 6 pixels in from each edge" % (w, h, ink))
        check(w > 5000 * 5, "the picture of 5,004 characters is only %d pixels wide" % w)
        # The window shows the picture's beginning.
        px, py = PREVIEW_AT
        wait_preview(program, picture.crop((0, 0, min(w, CLIENT_SIZE[0] - px), min(h, CLIENT_SIZE[1] - py))),
                     case.artefact("preview"))
        print("note: long-line: rendered a %dx%d picture in %.1f s" % (w, h, time.monotonic() - started), flush=True)
    else:
        check(file_bytes(path) is None, "no picture on the clipboard, yet %s was written" % PICTURE_NAME)
        print("note: long-line: no picture of the long line (clipboard offers %s)" % targets, flush=True)
    check(not temporary_files(program.directory), "temporary files left: %s" % temporary_files(program.directory))

    keys.append(148)
    program.click(148)
    got = copy_line(session, program, BUSY_TIMEOUT)
    check(got == typed(keys), "after the long line and one more key, copy gave %d bytes, expected %d (%d characters)"
          % (len(got), len(typed(keys)), len(typed(keys).decode())))

    program.click(CLEAR_KEY, *LINE)
    png, _ = render(case, program, "short-after")
    check(file_bytes(path) == png, "after the long line, %s is not the short line's picture" % PICTURE_NAME)


def case_click_burst(case):
    """500 clicks on varied keys as fast as one xdotool call sends them: every one
    arrives, in order."""
    session = case.session
    program = case.start()
    glyphs = sorted(KEY_CHARACTERS)
    choices = glyphs + [FIRST_WORD_KEY + g for g in glyphs] + [SPACE_KEY] * 3 + [DELETE_KEY] * 3
    chooser = random.Random(500)
    keys = [chooser.choice(choices) for _ in range(500)]
    args = ["xdotool"]
    for key in keys:
        x, y = key_centre(key)
        args += ["mousemove", "--window", program.window, str(x), str(y), "click", "--delay", "0", "1"]
    session.run(args, timeout=BUSY_TIMEOUT)
    # xdotool is done when the clicks are sent; a busy machine may still have some to
    # handle, a delete among them, when the copy key's turn comes.
    want = typed(keys)
    got = copy_line(session, program, BUSY_TIMEOUT, text_expected=bool(want))
    if got != want:
        a, b = got.decode("utf-8", "replace"), want.decode()
        first = next((i for i, (p, q) in enumerate(zip(a, b)) if p != q), min(len(a), len(b)))
        raise Failed("after 500 clicks the line has %d characters, expected %d; they differ from character %d on: "
                     "got %s, expected %s" % (len(a), len(b), first, describe_text(a[first:first + 4].encode()),
                                              describe_text(b[first:first + 4].encode())))


# --- the clipboard taken away ------------------------------------------------------------------

def case_clipboard_taken(case):
    """Another program takes the clipboard just after a picture was put there, or while
    it is being made: typing, copying and rendering still work."""
    session = case.session
    program = case.start()
    path = os.path.join(program.directory, PICTURE_NAME)
    for moment in ("once the picture is offered", "right after the picture key"):
        program.click(CLEAR_KEY, *LINE)
        if moment == "once the picture is offered":
            render(case, program, "first")
            other = session.offer_text("foreign")
        else:
            program.click(RENDER_KEY)
            other = session.spawn(["xclip", "-selection", "clipboard", "-i", "-quiet"], stdin=subprocess.PIPE)
            other.stdin.write(b"foreign")
            other.stdin.close()
            # Whichever came last owns it; wait until someone answers.
            check(poll(lambda: session.clipboard() == (True, b"foreign") or "image/png" in session.clipboard_targets(),
                       steps.CLIPBOARD_TIMEOUT, 0.1), "nobody answered for the clipboard after the race")
        program.click(148)
        got = copy_line(session, program)
        session.stop_process(other)
        want = typed(LINE + [148])
        check(got == want, "%s: another program took the clipboard, then a key and copy gave %s; expected %s"
              % (moment, describe_text(got), describe_text(want)))
        png, _ = render(case, program, "again")
        check(file_bytes(path) == png, "%s: the next picture is not written to %s" % (moment, PICTURE_NAME))
        check(program.process.poll() is None, "%s: the program ended" % moment)


# --- a damaged font file -----------------------------------------------------------------------

def random_bytes(font):
    return random.Random(8).randbytes(len(font))


def truncated(font):
    return font[:len(font) // 2] + bytes(len(font) - len(font) // 2)


def case_damaged_font(damage, case):
    """A font file of the right length but wrong bytes is told by its content and
    replaced: the program starts with its own font, its keys work and it renders."""
    font = built_font(case)
    cache = os.path.join(case.directory, "cache")
    os.makedirs(os.path.join(cache, "velomarin"), 0o700)
    with open(os.path.join(cache, FONT_FILE), "wb") as f:
        f.write(damage(font))
    program = case.start(cache=cache)
    program.screenshot_client(case.artefact("keys"))
    check(read_file(os.path.join(cache, FONT_FILE)) == font, "the damaged font file was not replaced by the font")
    check_keys_work(case, program)
    holder = case.session.offer_text("velomarin-faults-before-render")
    program.click(RENDER_KEY)
    offered = poll(lambda: "image/png" in case.session.clipboard_targets(), FILE_TIMEOUT, 0.1)
    case.session.stop_process(holder)
    check(program.process.poll() is None, "the program ended rendering with the damaged font (exit code %s); "
          "output: %s" % (program.process.returncode, program.output()[-2000:]))
    check(offered, "no picture on the clipboard after the picture key with the damaged font")
    check(case.session.clipboard("image/png")[1] == file_bytes(os.path.join(program.directory, PICTURE_NAME)),
          "with the damaged font, image/png on the clipboard is not the file %s" % PICTURE_NAME)


CASES = [
    ("full-file-system", case_full_file_system),
    ("picture-path-directory", case_picture_path_is_directory),
    ("picture-path-link", case_picture_path_is_link),
    ("font-folder-unwritable", functools.partial(case_font_folder, unwritable_folder)),
    ("font-folder-is-file", functools.partial(case_font_folder, folder_is_file)),
    ("font-file-is-link", functools.partial(case_font_folder, font_is_link)),
    ("long-line", case_long_line),
    ("click-burst", case_click_burst),
    ("clipboard-taken", case_clipboard_taken),
    ("font-random-bytes", functools.partial(case_damaged_font, random_bytes)),
    ("font-truncated", functools.partial(case_damaged_font, truncated)),
]


if __name__ == "__main__":
    sys.exit(steps.main(sys.argv, CASES, "faults.py", openbox_without_mouse_bindings))
