"""The programs take their libraries from the system alone, never from the folder they are
started in.

    python3 library-search.py BUILD_DIR

In a fresh folder holding decoys named as the libraries the programs, the drawing module
and Qt load (each a copy of a library with none of their symbols), it starts the window's
`--version`, and velomarin-typeset twice: once with its ink file kept and once drawing (so
that the module and Qt are opened). A decoy taken in place of the system's library ends
the program before it starts; a path of its own that reaches the folder is reported too.
"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

DECOYED = ["libz.so.1", "libpng16.so.16", "libm.so.6", "libQt6Gui.so.6", "libQt6Core.so.6",
           "libfreetype.so.6", "libstdc++.so.6", "libgcc_s.so.1", "libharfbuzz.so.0", "libfontconfig.so.1"]
# A real library, so the loader maps it; it defines nothing the programs ask for.
DECOY_SOURCE = "/lib/x86_64-linux-gnu/libexpat.so.1"


def search_paths(binary):
    """The RPATH and RUNPATH entries of an ELF file, as readelf shows them."""
    shown = subprocess.run(["readelf", "-d", binary], capture_output=True, text=True, check=True).stdout
    entries = []
    for line in shown.splitlines():
        if "(RPATH)" in line or "(RUNPATH)" in line:
            entries += line.split("[", 1)[1].rstrip("]").split(":")
    return entries


def main():
    build = Path(sys.argv[1]).resolve()
    programs = [build / "velomarin", build / "velomarin-typeset", build / "velomarin-typeset-drawing.so",
                build / "velomarin-typeset-raster.so"]
    failures = []
    for program in programs:
        # Empty or relative entries are searched from the current folder.
        loose = [e for e in search_paths(program) if not e.startswith(("/", "$ORIGIN"))]
        if loose:
            failures.append(f"{program.name} searches the current folder for libraries: {loose}")
    with tempfile.TemporaryDirectory(prefix="velomarin-libraries-") as folder:
        for name in DECOYED:
            shutil.copy(DECOY_SOURCE, os.path.join(folder, name))
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(folder, "cache"), QT_QPA_PLATFORM="offscreen")
        runs = [("the window's --version", [str(programs[0]), "--version"]),
                ("velomarin-typeset drawing", [str(programs[1]), "-o", "drawn.png", "toki pona"]),
                ("velomarin-typeset with its inks kept", [str(programs[1]), "-o", "kept.png", "toki pona"])]
        for what, command in runs:
            done = subprocess.run(command, cwd=folder, env=env, capture_output=True, text=True, timeout=60)
            if done.returncode != 0:
                failures.append(f"{what} failed in a folder of decoy libraries (exit {done.returncode}): "
                                f"{done.stderr.strip()[:300]}")
        for picture in ("drawn.png", "kept.png"):
            if not os.path.isfile(os.path.join(folder, picture)):
                failures.append(f"no {picture} was written")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
