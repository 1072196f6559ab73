"""End-to-end tests of the installed program: `cmake --install` into a scratch folder, then
the program started from there in its own X server, as a user starts it from the menu.
Where the picture file goes depends on whether the program's folder can take it.

    python3 tests/e2e/installed.py BUILD_DIR ARTEFACT_DIR"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pictures  # noqa: E402
import steps  # noqa: E402
from program import PICTURE_NAME, RENDER_KEY, SPACE_KEY, Program  # noqa: E402
from steps import (FILE_TIMEOUT, SCREEN_TIMEOUT, check, check_picture_pixels, clipboard_pictures,  # noqa: E402
                   file_bytes, make_unwritable, read_file, wait_preview)
from xsession import poll  # noqa: E402

# The status line, left of the copy key and above the text display.
STATUS_RECT = (30, 565, 860, 24)


def start_installed(case, home_setup=None):
    """The installed program, run where it lies, with a HOME of the case's own."""
    home = os.path.join(case.directory, "home")
    os.mkdir(home, 0o700)
    if home_setup:
        home_setup(home)
    program = Program(case.session, case.executable, env={"HOME": home})
    case.programs.append(program)
    return program.start(), home


def status_ink(program, artefact=None):
    x, y, w, h = STATUS_RECT
    client = program.screenshot_client()
    line = client.crop((x, y, x + w, y + h))
    if artefact:
        line.save(artefact)
    return pictures.dark_pixels(line)


def render(case, program):
    """Types a few glyphs, clicks the picture key and returns the clipboard's PNG once the
    preview shows it, and the status line's ink once it has some."""
    check(not status_ink(program), "the status line shows something before any picture was made")
    program.click(0, 2, SPACE_KEY, 92, RENDER_KEY)
    png, bmp = clipboard_pictures(case.session)
    picture = check_picture_pixels(png, bmp)
    wait_preview(program, picture, case.artefact("preview"))
    ink = poll(lambda: status_ink(program, case.artefact("status-line")), SCREEN_TIMEOUT, 0.1)
    check(ink, "the window's status line says nothing after the picture key (see %s)" % case.artefact("status-line"))
    return png, ink


def remove_later(case, path):
    case.cleanups.append(lambda: os.path.exists(path) and os.unlink(path))


def case_read_only_install(case):
    """Installed where the user can't write (as in /usr/bin): the picture goes into the
    user's pictures folder, made owner-only, and the status line says so."""
    make_unwritable(case, os.path.dirname(case.executable))
    program, home = start_installed(case)
    steps.check_window_icon(case.session, program)
    png, ink = render(case, program)
    target = os.path.join(home, "Pictures", PICTURE_NAME)
    check(poll(lambda: file_bytes(target) == png, FILE_TIMEOUT, 0.05),
          "no %s in the pictures folder of the user's HOME holding the clipboard's picture" % PICTURE_NAME)
    mode = os.stat(os.path.dirname(target)).st_mode & 0o777
    check(mode == 0o700, "the pictures folder was made with mode %03o, not 700" % mode)
    check(not os.path.exists(os.path.join(program.directory, PICTURE_NAME)),
          "a picture appeared in the read-only install folder")


def case_desktop_pictures_folder(case):
    """The desktop's own pictures folder (user-dirs.dirs) is the one used."""
    make_unwritable(case, os.path.dirname(case.executable))

    def user_dirs(home):
        os.makedirs(os.path.join(home, ".config"))
        with open(os.path.join(home, ".config", "user-dirs.dirs"), "w") as f:
            f.write('XDG_PICTURES_DIR="$HOME/Bilder"\n')

    program, home = start_installed(case, user_dirs)
    png, _ = render(case, program)
    check(poll(lambda: file_bytes(os.path.join(home, "Bilder", PICTURE_NAME)) == png, FILE_TIMEOUT, 0.05),
          "the picture is not in the pictures folder that user-dirs.dirs names")
    check(not os.path.exists(os.path.join(home, "Pictures")), "a ~/Pictures was made beside the desktop's folder")


def case_writable_install(case):
    """Installed in a folder the user can write: the picture goes beside the program, as
    it always has, and nowhere else."""
    beside = os.path.join(os.path.dirname(case.executable), PICTURE_NAME)
    remove_later(case, beside)
    program, home = start_installed(case)
    png, _ = render(case, program)
    check(poll(lambda: file_bytes(beside) == png, FILE_TIMEOUT, 0.05),
          "no %s beside the installed program holding the clipboard's picture" % PICTURE_NAME)
    check(not os.path.exists(os.path.join(home, "Pictures")), "a pictures folder was made though none was needed")


def case_nowhere_to_save(case):
    """Neither the install folder nor a pictures folder (here a symbolic link, which is
    never gone through): the line says the picture was not saved, the clipboard has it."""
    make_unwritable(case, os.path.dirname(case.executable))
    elsewhere = os.path.join(case.directory, "elsewhere")
    os.mkdir(elsewhere)
    program, home = start_installed(case, lambda home: os.symlink(elsewhere, os.path.join(home, "Pictures")))
    _, ink = render(case, program)
    check(os.listdir(elsewhere) == [], "the picture went through the symbolic link: %s" % os.listdir(elsewhere))
    check(not os.path.exists(os.path.join(program.directory, PICTURE_NAME)), "a picture in the read-only folder")
    check(program.process.poll() is None, "the program ended when it could not save the picture")


CASES = [
    ("read-only-install", case_read_only_install),
    ("desktop-pictures-folder", case_desktop_pictures_folder),
    ("writable-install", case_writable_install),
    ("nowhere-to-save", case_nowhere_to_save),
]


def main(argv):
    if len(argv) != 3:
        print("usage: installed.py BUILD_DIR ARTEFACT_DIR", file=sys.stderr)
        return 2
    destdir = tempfile.mkdtemp(prefix="velomarin-installed-")
    try:
        subprocess.run(["cmake", "--install", argv[1], "--prefix", "/usr"], env=dict(os.environ, DESTDIR=destdir),
                       check=True, capture_output=True, timeout=120)
        return steps.main([argv[0], os.path.join(destdir, "usr", "bin", "velomarin"), argv[2]], CASES,
                          "installed.py")
    finally:
        shutil.rmtree(destdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
