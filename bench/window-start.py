#!/usr/bin/python3
"""Velomarin's start-up against a bare Qt window with one button.

In a private Xvfb with openbox, runs `window_map_time velomarin` and `window_map_time
bare_window` alternately: each starts the program and asks the X server every
millisecond whether its window is mapped. Prints the median milliseconds to the first
map and their ratio, with the target (velomarin <= 1.0 x the bare window).

    bench/window-start.py [BUILD_DIR] [-n RUNS] [--target RATIO]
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default=str(ROOT / "build"), help="build folder (default: build)")
    parser.add_argument("-n", "--runs", type=int, default=15, help="runs of each program (default 15)")
    parser.add_argument("--target", type=float, default=RATIO_TARGET,
                        help=f"the ratio to hold (default {RATIO_TARGET})")
    args = parser.parse_args()
    build = Path(args.build)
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
        times = {name: [] for name in programs}

        def once(name):
            result = subprocess.run([str(clock), str(programs[name])], env=session.env, capture_output=True,
                                    timeout=60, check=True, cwd=session.root)
            return float(result.stdout.decode().strip())

        for name in programs:  # untimed: the font goes into the cache, the files into the page cache
            once(name)
        for _ in range(args.runs):
            for name in programs:
                times[name].append(once(name))
    finally:
        session.close()

    print(f"X server Xvfb with openbox; {args.runs} runs each, alternating, after one untimed run of each")
    for name, values in times.items():
        print(f"  {name:15s} {statistics.median(values):7.1f} ms median to the first map "
              f"(min {min(values):.1f}, max {max(values):.1f})")
    ratio = statistics.median(times["velomarin"]) / statistics.median(times["bare Qt window"])
    holds = "holds" if ratio <= args.target else "does NOT hold"
    print(f"start-up ratio velomarin / bare Qt window: {ratio:.2f} (target <= {args.target}: {holds})")


if __name__ == "__main__":
    main()
