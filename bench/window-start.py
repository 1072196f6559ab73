#!/usr/bin/python3
"""Velomarin's start-up against a bare Qt window with one button.

In a private Xvfb with openbox, runs `window_map_time velomarin` and `window_map_time
bare_window` alternately: each starts the program, asks the X server every millisecond
whether its window is mapped, and then watches what is drawn into it (DAMAGE) until
nothing more is for a quarter of a second: its settled first content. Prints the median
milliseconds to the first map and to the settled content, and their ratios, with the
targets (velomarin's map <= 1.0 x the bare window's, its settled content <= 1.1 x).

    bench/window-start.py [BUILD_DIR] [-n RUNS] [--target RATIO] [--content-target RATIO]
"""

import argparse
import os
import statistics
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import xsession  # noqa: E402

RATIO_TARGET = 1.0
CONTENT_TARGET = 1.1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default=str(ROOT / "build"), help="build folder (default: build)")
    parser.add_argument("-n", "--runs", type=int, default=15, help="runs of each program (default 15)")
    parser.add_argument("--target", type=float, default=RATIO_TARGET,
                        help=f"the ratio of the maps to hold (default {RATIO_TARGET})")
    parser.add_argument("--content-target", type=float, default=CONTENT_TARGET,
                        help=f"the ratio of the settled contents to hold (default {CONTENT_TARGET})")
    args = parser.parse_args()
    build = Path(args.build).resolve()
    clock = build / "bench" / "window_map_time"
    programs = {"velomarin": build / "velomarin", "bare Qt window": build / "bench" / "bare_window"}
    for path in [clock, *programs.values()]:
        if not path.is_file():
            sys.exit(f"window-start: no file {path} (build the project with its benchmarks)")
    if args.runs < 1:
        sys.exit("window-start: -n needs at least 1")

    session = xsession.Session()
    try:
        session.start()
        maps = {name: [] for name in programs}
        contents = {name: [] for name in programs}

        def once(name):
            result = subprocess.run([str(clock), str(programs[name])], env=session.env, capture_output=True,
                                    timeout=60, check=True, cwd=session.root)
            mapped, settled = (float(value) for value in result.stdout.decode().split())
            return mapped, settled

        for name in programs:  # untimed: the font goes into the cache, the files into the page cache
            once(name)
        for _ in range(args.runs):
            for name in programs:
                mapped, settled = once(name)
                maps[name].append(mapped)
                contents[name].append(settled)
    finally:
        session.close()

    print(f"X server Xvfb with openbox; {args.runs} runs each, alternating, after one untimed run of each")
    for what, times in (("the first map", maps), ("the settled first content", contents)):
        for name, values in times.items():
            print(f"  {name:15s} {statistics.median(values):7.1f} ms median to {what} "
                  f"(min {min(values):.1f}, max {max(values):.1f})")
    for what, times, target in (("start-up (map)", maps, args.target),
                                ("first content", contents, args.content_target)):
        ratio = statistics.median(times["velomarin"]) / statistics.median(times["bare Qt window"])
        holds = "holds" if ratio <= target else "does NOT hold"
        print(f"{what} ratio velomarin / bare Qt window: {ratio:.2f} (target <= {target}: {holds})")


if __name__ == "__main__":
    main()
