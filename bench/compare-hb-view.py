#!/usr/bin/env python3
"""velomarin-typeset against hb-view on the same long lines of sitelen pona.

Runs `velomarin-typeset -o OUT.png LINE` and
`hb-view --font-file FONT --font-size 25 -O png -o OUT.png LINE` alternately on a
1,000- and a 10,000-character line (random keyed glyphs with about one two-space break
in ten, fixed seed) and prints the median wall time and peak memory (max RSS) of each.
Builds nothing: give it a built velomarin-typeset and the built font. Run under
`taskset -c 0` to pin both programs to one core: the target for the 1,000-character
ratio is then the one-core target.

    bench/compare-hb-view.py [VELOMARIN_TYPESET] [FONT] [-n RUNS]
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
KEY_DATA = ROOT / "words" / "keys.tsv"
SEED = 20240601
BREAK_PERCENT = 10
FONT_SIZE = 25
TIME_RATIO_TARGET = 12  # time at 10,000 characters / time at 1,000
HB_VIEW_TARGET_ONE_CORE = 0.7  # velomarin-typeset / hb-view at 1,000 characters, pinned to one core
HB_VIEW_TARGET_ALL_CORES = 0.6
PICTURE_FACTOR = 4      # peak <= baseline + 4 x the picture's bytes
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def keyed_characters():
    """The 150 characters the glyph keys insert, from the keys' data file."""
    sys.dont_write_bytecode = True  # no __pycache__ in the source tree
    sys.path.insert(0, str(ROOT / "words"))
    import keys
    try:
        return [chr(k.code_point) for k in keys.read_keys(KEY_DATA)]
    except (OSError, keys.KeysError) as error:
        sys.exit(f"compare-hb-view: {error}")


def make_line(characters, glyphs, seed=SEED):
    rng = random.Random(seed)
    parts, made = [], 0
    while made < characters:
        if made > 0 and characters - made >= 2 and rng.randrange(100) < BREAK_PERCENT:
            parts.append("  ")
            made += 2
        else:
            parts.append(rng.choice(glyphs))
            made += 1
    return "".join(parts)


def png_size(path):
    """(width, height) from the PNG's IHDR, or None when the file is no PNG."""
    try:
        with open(path, "rb") as f:
            head = f.read(24)
    except OSError:
        return None
    if len(head) < 24 or head[:8] != PNG_SIGNATURE or head[12:16] != b"IHDR":
        return None
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


class Runs:
    def __init__(self, name):
        self.name = name
        self.seconds = []
        self.cpu_seconds = []  # user + system: what the program itself used, whatever else runs
        self.peak_kib = []
        self.failures = []

    def run(self, command, output):
        if os.path.exists(output):
            os.unlink(output)
        with tempfile.TemporaryFile() as errors:
            start = time.perf_counter()
            child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=errors)
            _, status, usage = os.wait4(child.pid, 0)
            elapsed = time.perf_counter() - start
            child.returncode = os.waitstatus_to_exitcode(status)
            errors.seek(0)
            error = errors.read().decode(errors="replace").strip()
        self.seconds.append(elapsed)
        self.cpu_seconds.append(usage.ru_utime + usage.ru_stime)
        self.peak_kib.append(usage.ru_maxrss)  # KiB on Linux
        if child.returncode != 0 or png_size(output) is None:
            self.failures.append(f"exit {child.returncode}" + (f": {error.splitlines()[-1]}" if error else ""))

    @property
    def ok(self):
        return not self.failures

    def median_ms(self):
        return 1000 * statistics.median(self.seconds)

    def median_cpu_ms(self):
        return 1000 * statistics.median(self.cpu_seconds)

    def median_peak_mib(self):
        return statistics.median(self.peak_kib) / 1024

    def describe(self):
        text = (f"{self.median_ms():9.1f} ms median ({self.median_cpu_ms():5.1f} ms on the processor), "
                f"peak {self.median_peak_mib():7.1f} MiB")
        if not self.ok:
            text += f"  [FAILED {len(self.failures)} of {len(self.seconds)} runs: {self.failures[0]}]"
        return text


def memory_folder():
    """/dev/shm where the system has it: the disk's journal is shared with whatever else
    the machine runs, and its load would decide both programs' figures."""
    return "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("typeset", nargs="?", default=str(ROOT / "build" / "velomarin-typeset"),
                        help="velomarin-typeset (default: build/velomarin-typeset)")
    parser.add_argument("font", nargs="?", default=str(ROOT / "build" / "nasin-nanpa.otf"),
                        help="the built font (default: build/nasin-nanpa.otf)")
    parser.add_argument("-n", "--runs", type=int, default=15, help="runs of each command (default 15)")
    parser.add_argument("--hb-view", default="hb-view", help="hb-view to run (default: hb-view)")
    args = parser.parse_args()
    for path in (args.typeset, args.font):
        if not os.path.isfile(path):
            sys.exit(f"compare-hb-view: no file {path}")
    if args.runs < 1:
        sys.exit("compare-hb-view: -n needs at least 1")

    glyphs = keyed_characters()
    with tempfile.TemporaryDirectory(prefix="velomarin-compare-", dir=memory_folder()) as folder:
        # velomarin-typeset keeps its font and the inks it measured in the cache folder: a
        # fresh one, filled by a first run that is not timed.
        os.environ["XDG_CACHE_HOME"] = os.path.join(folder, "cache")
        out_v = os.path.join(folder, "velomarin.png")
        out_h = os.path.join(folder, "hb-view.png")

        def velomarin(line):
            return [args.typeset, "-o", out_v, line]

        def hb_view(line):
            return [args.hb_view, "--font-file", args.font, "--font-size", str(FONT_SIZE), "-O", "png",
                    "-o", out_h, line]

        print(f"velomarin-typeset {args.typeset}")
        print(f"hb-view {args.hb_view}, font {args.font}, --font-size {FONT_SIZE}")
        cores = len(os.sched_getaffinity(0))
        print(f"on {cores} core{'s' if cores > 1 else ''} ({'pinned' if cores == 1 else 'all this process may use'}); "
              f"{args.runs} runs each, alternating, after one untimed run of each; seed {SEED}, "
              f"about {BREAK_PERCENT} % two-space breaks")

        results = {}
        for characters in (1000, 10000):
            line = make_line(characters, glyphs)
            v, h = Runs("velomarin-typeset"), Runs("hb-view")
            Runs("warm-up").run(velomarin(line), out_v)
            Runs("warm-up").run(hb_view(line), out_h)
            # At 1,000 characters also runs with no measured inks kept: each draws and scans
            # its glyphs again (the ink file is removed before it).
            fresh = Runs("velomarin-typeset, inks measured afresh")
            ink_files = list(Path(os.environ["XDG_CACHE_HOME"], "velomarin").glob("*.inks"))
            for _ in range(args.runs):
                v.run(velomarin(line), out_v)
                h.run(hb_view(line), out_h)
                if characters == 1000:
                    for ink_file in ink_files:
                        ink_file.unlink(missing_ok=True)
                    fresh.run(velomarin(line), out_v)
                    results["fresh"] = fresh
            picture = png_size(out_v)
            results[characters] = (v, h, picture)
            size = f"{picture[0]} x {picture[1]}" if picture else "none"
            print()
            print(f"{characters} characters (velomarin picture {size}):")
            print(f"  velomarin-typeset {v.describe()}")
            print(f"  hb-view           {h.describe()}")
            if v.ok and h.ok:
                ratio = v.median_ms() / h.median_ms()
                if characters == 1000:
                    target = HB_VIEW_TARGET_ONE_CORE if cores == 1 else HB_VIEW_TARGET_ALL_CORES
                    holds = "holds" if ratio <= target else "does NOT hold"
                    print(f"  time ratio velomarin / hb-view: {ratio:.2f} "
                          f"(target on {'one core' if cores == 1 else 'all cores'} <= {target}: {holds}); "
                          f"processor time ratio {v.median_cpu_ms() / h.median_cpu_ms():.2f}")
                else:
                    print(f"  time ratio velomarin / hb-view: {ratio:.2f}")
            else:
                print("  time ratio velomarin / hb-view: n/a (a command failed)")

        fresh = results["fresh"]
        print()
        print(f"1000 characters, no inks kept (first run after an update): {fresh.describe()}")
        h1k = results[1000][1]
        if fresh.ok and h1k.ok:
            print(f"  time ratio velomarin / hb-view: {fresh.median_ms() / h1k.median_ms():.2f}")

        baseline = Runs("baseline")
        for _ in range(args.runs):
            baseline.run(velomarin(glyphs[0]), out_v)
        v10k, _, picture = results[10000]
        print()
        print(f"baseline (velomarin-typeset, 1 character): {baseline.describe()}")
        if picture and v10k.ok and baseline.ok:
            picture_bytes = picture[0] * picture[1] * 3
            limit_mib = baseline.median_peak_mib() + PICTURE_FACTOR * picture_bytes / 2**20
            peak_mib = v10k.median_peak_mib()
            holds = "holds" if peak_mib <= limit_mib else "does NOT hold"
            print(f"10000 characters: picture {picture[0]} x {picture[1]} x 3 = {picture_bytes} bytes "
                  f"({picture_bytes / 2**20:.1f} MiB)")
            print(f"10000 characters: peak {peak_mib:.1f} MiB, baseline + {PICTURE_FACTOR} x picture = "
                  f"{limit_mib:.1f} MiB: target {holds} "
                  f"(peak over baseline = {(peak_mib - baseline.median_peak_mib()) * 2**20 / picture_bytes:.2f}"
                  f" x picture)")
        else:
            print("10000 characters: memory target n/a (no picture)")
        v1k = results[1000][0]
        if v1k.ok and v10k.ok:
            ratio = v10k.median_ms() / v1k.median_ms()
            holds = "holds" if ratio <= TIME_RATIO_TARGET else "does NOT hold"
            print(f"velomarin-typeset time 10000 / 1000 characters: {ratio:.2f} "
                  f"(target <= {TIME_RATIO_TARGET}: {holds})")
        else:
            print("velomarin-typeset time 10000 / 1000 characters: n/a (a run failed)")


if __name__ == "__main__":
    main()
