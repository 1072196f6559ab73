#!/usr/bin/python3
"""Every speed and memory target of velomarin-typeset and the window, on this machine.

First the pictures' compression: the IDAT of lines of 1, 20, 1,000 and 10,000 glyphs
against zlib level 9 on the same rows, and then of lines of 1 to 300 glyphs in the
typesetter's other options (larger ems, transparent, light on dark, broken into rows),
each one over zlib's size listed. Then, on all the cores this process may use, and
pinned to one of them (children inherit the affinity), it times, as medians of
alternating runs:

- the plain 1,000-glyph line (U+F1900 + (7 i mod 137), no spaces) and the benchmark
  line of bench/compare-hb-view.py (1,000 keyed glyphs, about one two-space break in
  ten): velomarin-typeset with its ink file kept, and with the ink file removed before
  each run (the first run), against hb-view with the same font at 25 pixels;
- a chat line (keyed glyphs, a break, a name in a cartouche) with a name never seen
  before and with no ink file at all, against hb-view on the same line;
- one character, ink file kept, against bench/bare_png (a bare C program that writes a
  1 x 1 PNG with libpng: the floor of a process that writes a picture);
- 100 short lines in one `--each-line` run against 100 single runs of the same lines;
- a short line written into a folder of 20,000 files against the same into an empty one;
- a chat line with a new name in an ink file filled past its bound, once it made room,
  against a line the file held before.

With an X server to be had (Xvfb, openbox, xdotool, xclip), it then measures the
window from outside: its resident set (VmRSS, VmHWM in /proc) before and after 20,000
random glyphs are pasted and their picture made; the time from a click on the picture
key (bench/click_to_clipboard, through the X test extension) with the plain line in the
window, pinned to one core, to the clipboard's new owner (XFixes); and its start to the
first map and to its settled first content (the last drawing before a quarter of a
second without any) against a bare Qt window with one button (bench/window-start.py).
Each target is printed as holding or not.

    bench/targets.py [BUILD_DIR] [-n RUNS] [--no-window]
"""

import argparse
import importlib.util
import os
import random
import statistics
import subprocess
import sys
import tempfile
import struct
import time
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FONT_SIZE = 25
PLAIN_GLYPHS = 1000
BATCH_LINES = 100
PASTED_GLYPHS = 20000

KEPT_TARGET = 0.35         # plain line, ink file kept, on one core and on all
FIRST_RUN_TARGET = 0.8     # no ink file, one core
NEW_NAME_TARGET = 1.0      # the chat line with a name never seen before, x hb-view
COLD_CHAT_TARGET = 0.8     # the chat line with no ink file, x hb-view
ONE_CHARACTER_TARGET = 3   # x the bare libpng program
BATCH_TARGET = 0.1         # one --each-line run / 100 single runs
COMPRESSED_GLYPHS = (1, 20, 1000, 10000)
COMPRESSION_TARGET = 1.0   # the PNG's IDAT bytes / zlib level 9's on the same rows
FULL_TARGET = 1.2          # a new line in a full ink file, after it made room / a line kept there before
CROWDED_FILES = 20000
CROWDED_TARGET = 1.1       # a run writing into a folder of CROWDED_FILES files / into an empty one
GROWTH_TARGET = 512        # bytes of resident set per pasted character, after the picture
PEAK_TARGET = 2048         # bytes per character at the peak while making it
START_TARGET = 1.0         # x the bare Qt window, to the first map
CONTENT_TARGET = 1.1       # x the bare Qt window, to the settled first content
FRAME_MS = 16              # the picture key, click to clipboard


def load(name, file):
    found = importlib.util.spec_from_file_location(name, ROOT / "bench" / file)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


compare = load("compare_hb_view", "compare-hb-view.py")


def plain_line():
    return "".join(chr(0xF1900 + (7 * i) % 137) for i in range(PLAIN_GLYPHS))


def timed(command, **kwargs):
    """Wall seconds of one run, which must succeed."""
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True, **kwargs)
    return time.perf_counter() - start


def median_ms(values):
    return 1000 * statistics.median(values)


def verdict(value, target):
    return f"target <= {target}: {'holds' if value <= target else 'does NOT hold'}"


class Typesetter:
    def __init__(self, build, folder):
        self.program = str(build / "velomarin-typeset")
        self.font = str(build / "nasin-nanpa.otf")
        self.bare = str(build / "bench" / "bare_png")
        self.folder = folder
        self.cache = os.path.join(folder, "cache")
        os.environ["XDG_CACHE_HOME"] = self.cache
        self.out = os.path.join(folder, "out.png")

    def drop_inks(self):
        for ink_file in Path(self.cache, "velomarin").glob("*.inks"):
            ink_file.unlink()

    def velomarin(self, *arguments):
        return [self.program, "-o", self.out, *arguments]

    def hb_view(self, line):
        return ["hb-view", "--font-file", self.font, "--font-size", str(FONT_SIZE), "-O", "png",
                "-o", os.path.join(self.folder, "hb.png"), line]

    def against_hb_view(self, name, line, runs, results):
        timed(self.velomarin(line))
        timed(self.hb_view(line))
        kept, hb, fresh = [], [], []
        for _ in range(runs):
            kept.append(timed(self.velomarin(line)))
            hb.append(timed(self.hb_view(line)))
            self.drop_inks()
            fresh.append(timed(self.velomarin(line)))
        k, h, f = median_ms(kept), median_ms(hb), median_ms(fresh)
        print(f"  {name}: velomarin-typeset {k:.1f} ms with the ink file kept, {f:.1f} ms without; "
              f"hb-view {h:.1f} ms")
        results[name] = (k / h, f / h)
        return k / h, f / h

    def chat_line(self, runs):
        """A chat line (keyed glyphs, a two-space break and a name in a cartouche): with the
        ink file holding all but the name, new in every run, and with no ink file at all,
        against hb-view on the same line. Both are drawn without Qt."""
        glyphs = compare.keyed_characters()
        rng = random.Random(compare.SEED)

        def line():
            words = lambda n: "".join(rng.choice(glyphs) for _ in range(n))
            return words(5) + "  " + "\U000F1990" + words(4) + "\U000F1991" + words(6)

        first = line()
        timed(self.velomarin(first))
        timed(self.hb_view(first))
        named, hb, cold = [], [], []
        for _ in range(runs):
            text = line()
            named.append(timed(self.velomarin(text)))
            hb.append(timed(self.hb_view(text)))
            self.drop_inks()
            cold.append(timed(self.velomarin(line())))
        n, h, c = median_ms(named), median_ms(hb), median_ms(cold)
        print(f"  chat line: velomarin-typeset {n:.2f} ms with a name never seen before, {c:.2f} ms with no ink "
              f"file; hb-view {h:.2f} ms")
        return n / h, c / h

    def one_character(self, runs):
        bare_out = os.path.join(self.folder, "bare.png")
        timed(self.velomarin(chr(0xF1900)))
        ours, bare = [], []
        for _ in range(runs):
            ours.append(timed(self.velomarin(chr(0xF1900))))
            bare.append(timed([self.bare, bare_out]))
        o, b = median_ms(ours), median_ms(bare)
        print(f"  one character: velomarin-typeset {o:.2f} ms, bare libpng program {b:.2f} ms")
        return o / b

    def full_ink_file(self, runs):
        """An ink file filled past its bound by --each-line over cartouches, then a chat
        line with a new name, whose first run makes room for it: its later runs against a
        kept run of the same line without the name, which the file held before, both in
        that file; and, for comparison, the new line with an ink file of its own."""
        glyphs = compare.keyed_characters()
        rng = random.Random(compare.SEED)
        cartouches = ["[" + "".join(rng.choice(glyphs) for _ in range(60)) + "]" for _ in range(40)]
        listing = os.path.join(self.folder, "cartouches.txt")
        with open(listing, "w", encoding="utf-8") as f:
            f.write("\n".join(cartouches) + "\n")
        line = "toki! mi jan [" + "".join(rng.choice(glyphs) for _ in range(8)) + "]. sina pona lukin"
        before = "toki! mi jan. sina pona lukin"
        full = dict(os.environ, XDG_CACHE_HOME=os.path.join(self.folder, "full-cache"))
        alone = dict(os.environ, XDG_CACHE_HOME=os.path.join(self.folder, "alone-cache"))
        timed(self.velomarin(before), env=full)
        subprocess.run([self.program, "--each-line", "-o", os.path.join(self.folder, "c-%d.png"), listing],
                       env=full, stdout=subprocess.DEVNULL, check=True)
        runs_of = [(self.velomarin(line), full), (self.velomarin(before), full), (self.velomarin(line), alone)]
        for command, environment in runs_of:
            timed(command, env=environment)  # the new line's first run makes room in the full file
        times = ([], [], [])
        for _ in range(runs):
            for kind, (command, environment) in enumerate(runs_of):
                times[kind].append(timed(command, env=environment))
        new, old, own = (median_ms(t) for t in times)
        size = os.path.getsize(os.path.join(full["XDG_CACHE_HOME"], "velomarin", "nasin-nanpa-ucsur.inks"))
        print(f"  a full ink file ({size} bytes): a chat line with a new name {new:.2f} ms once it made room, "
              f"a line it held before {old:.2f} ms; the new line with an ink file of its own {own:.2f} ms")
        return new / old

    def crowded_folder(self, runs):
        """A short line written into a folder of CROWDED_FILES files against the same into
        an empty folder, ink file kept."""
        empty = os.path.join(self.folder, "empty")
        crowded = os.path.join(self.folder, "crowded")
        os.makedirs(empty, exist_ok=True)
        os.makedirs(crowded, exist_ok=True)
        for i in range(CROWDED_FILES):
            with open(os.path.join(crowded, f"picture-{i:05d}.png"), "wb"):
                pass
        line = "toki pona. mi moku"
        commands = [[self.program, "-o", os.path.join(folder, "out.png"), line] for folder in (empty, crowded)]
        for command in commands:
            timed(command)
        times = ([], [])
        for _ in range(runs):
            for kind, command in enumerate(commands):
                times[kind].append(timed(command))
        e, c = median_ms(times[0]), median_ms(times[1])
        print(f"  a short line: {e:.2f} ms into an empty folder, {c:.2f} ms into one of {CROWDED_FILES} files")
        return c / e

    def batch(self, runs):
        # An ink file of their own, filled by the first batch: the long lines' cartouches
        # take most of the room in the other, and drawing what it lacks is not what this
        # compares.
        os.environ["XDG_CACHE_HOME"] = os.path.join(self.folder, "batch-cache")
        try:
            return self._batch(runs)
        finally:
            os.environ["XDG_CACHE_HOME"] = self.cache

    def _batch(self, runs):
        glyphs = compare.keyed_characters()
        rng = random.Random(compare.SEED)
        lines = ["".join(rng.choice(glyphs) for _ in range(rng.randrange(3, 12))) for _ in range(BATCH_LINES)]
        listing = os.path.join(self.folder, "lines.txt")
        with open(listing, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        pattern = os.path.join(self.folder, "line-%03d.png")
        batch_command = [self.program, "--each-line", "-o", pattern, listing]
        timed(batch_command)
        for line in lines:
            timed(self.velomarin(line))
        batches, singles = [], []
        for _ in range(max(1, runs // 3)):
            batches.append(timed(batch_command))
            singles.append(sum(timed(self.velomarin(line)) for line in lines))
        b, s = median_ms(batches), median_ms(singles)
        print(f"  {BATCH_LINES} short lines: one --each-line run {b:.1f} ms ({1000 * BATCH_LINES / b:.0f} "
              f"pictures a second), {BATCH_LINES} single runs {s:.1f} ms ({1000 * BATCH_LINES / s:.0f} a second)")
        return b / s


def typesetter_targets(build, runs):
    glyphs = compare.keyed_characters()
    benchmark_line = compare.make_line(1000, glyphs)
    everything = os.sched_getaffinity(0)
    holding = []
    with tempfile.TemporaryDirectory(prefix="velomarin-targets-", dir=compare.memory_folder()) as folder:
        typesetter = Typesetter(build, folder)
        for cores in ("all cores", "one core"):
            os.sched_setaffinity(0, everything if cores == "all cores" else {min(everything)})
            print(f"\nOn {cores} ({len(os.sched_getaffinity(0))}), {runs} runs each, load average "
                  f"{os.getloadavg()[0]:.1f}:")
            results = {}
            plain_kept, plain_fresh = typesetter.against_hb_view("plain 1,000-glyph line", plain_line(), runs,
                                                                 results)
            typesetter.against_hb_view("benchmark line", benchmark_line, runs, results)
            for name, (kept, fresh) in results.items():
                print(f"    {name}: ratio to hb-view {kept:.2f} with the ink file kept, {fresh:.2f} without")
            print(f"  TARGET plain line, ink file kept, {cores}: {plain_kept:.2f} x hb-view "
                  f"({verdict(plain_kept, KEPT_TARGET)})")
            holding.append(plain_kept <= KEPT_TARGET)
            if cores == "one core":
                for name, (_, fresh) in results.items():
                    print(f"  TARGET {name}, no ink file, one core: {fresh:.2f} x hb-view "
                          f"({verdict(fresh, FIRST_RUN_TARGET)})")
                    holding.append(fresh <= FIRST_RUN_TARGET)
            new_name, cold_chat = typesetter.chat_line(runs)
            print(f"  TARGET chat line with a name never seen before, {cores}: {new_name:.2f} x hb-view "
                  f"({verdict(new_name, NEW_NAME_TARGET)})")
            print(f"  TARGET chat line with no ink file, {cores}: {cold_chat:.2f} x hb-view "
                  f"({verdict(cold_chat, COLD_CHAT_TARGET)})")
            holding += [new_name <= NEW_NAME_TARGET, cold_chat <= COLD_CHAT_TARGET]
            one = typesetter.one_character(runs)
            print(f"  TARGET one character, ink file kept, {cores}: {one:.2f} x the bare libpng program "
                  f"({verdict(one, ONE_CHARACTER_TARGET)})")
            holding.append(one <= ONE_CHARACTER_TARGET)
            if cores == "all cores":
                full = typesetter.full_ink_file(runs)
                print(f"  TARGET a new line in a full ink file, {cores}: {full:.2f} x a kept run there "
                      f"({verdict(full, FULL_TARGET)})")
                holding.append(full <= FULL_TARGET)
                crowded = typesetter.crowded_folder(runs)
                print(f"  TARGET a folder of {CROWDED_FILES} files, {cores}: {crowded:.2f} x an empty folder "
                      f"({verdict(crowded, CROWDED_TARGET)})")
                holding.append(crowded <= CROWDED_TARGET)
            batch = typesetter.batch(runs)
            print(f"  TARGET {BATCH_LINES} lines in one --each-line run, {cores}: {batch:.3f} x {BATCH_LINES} "
                  f"single runs ({verdict(batch, BATCH_TARGET)})")
            holding.append(batch <= BATCH_TARGET)
        os.sched_setaffinity(0, everything)
    return holding


def idat_bytes(png):
    """The PNG's IDAT chunks' data, joined."""
    data, at = b"", 8
    while at + 12 <= len(png):
        length = struct.unpack(">I", png[at:at + 4])[0]
        if png[at + 4:at + 8] == b"IDAT":
            data += png[at + 8:at + 8 + length]
        at += 12 + length
    return data


def compression_targets(build):
    """The IDAT of the benchmark lines of COMPRESSED_GLYPHS glyphs against zlib level 9 on
    the same rows (filters None, as the PNG holds them)."""
    glyphs = compare.keyed_characters()
    program = str(build / "velomarin-typeset")
    holding = []
    print("\nThe pictures' compression, IDAT bytes against zlib level 9 on the same rows:")
    with tempfile.TemporaryDirectory(prefix="velomarin-compression-", dir=compare.memory_folder()) as folder:
        environment = dict(os.environ, XDG_CACHE_HOME=os.path.join(folder, "cache"))
        for count in COMPRESSED_GLYPHS:
            out = os.path.join(folder, f"line-{count}.png")
            subprocess.run([program, "-o", out, compare.make_line(count, glyphs)], env=environment, check=True,
                           stdout=subprocess.DEVNULL)
            with open(out, "rb") as f:
                ours = idat_bytes(f.read())
            level9 = len(zlib.compress(zlib.decompress(ours), 9))
            ratio = len(ours) / level9
            print(f"  TARGET {count} glyphs: {len(ours)} bytes, zlib level 9 {level9}: {ratio:.2f} x "
                  f"({verdict(ratio, COMPRESSION_TARGET)})")
            holding.append(ratio <= COMPRESSION_TARGET)
        over = []
        for options, kind, text in other_pictures(glyphs):
            out = os.path.join(folder, "other.png")
            subprocess.run([program, *options, "-o", out, text], env=environment, check=True,
                           stdout=subprocess.DEVNULL)
            with open(out, "rb") as f:
                ours = idat_bytes(f.read())
            rows = zlib.decompress(ours)
            level9 = len(zlib.compress(rows, 9))
            if len(ours) > level9:
                over.append(f"{' '.join(options) or 'default'}, {kind} of {len(text)} characters, {len(rows)} bytes "
                            f"of rows: {len(ours)} against {level9} ({len(ours) / level9:.4f} x)")
        count = len(other_pictures(glyphs))
        print(f"  TARGET {count} other pictures (sizes, colours, widths, short and long lines): "
              f"{count - len(over)} at most zlib level 9 (target: every one: {'holds' if not over else 'does NOT hold'})")
        for line in over:
            print(f"    over: {line}")
        holding.append(not over)
    return holding


def other_pictures(glyphs):
    """Lines in the typesetter's other options: its plain line (every glyph in turn, seven
    apart) and random glyphs, from one glyph to a few hundred."""
    plain = [chr(0xF1900 + 7 * i % 137) for i in range(300)]
    pictures = []
    for options in ([], ["--size", "50"], ["--size", "75"], ["--transparent"], ["--fg", "white", "--bg", "#202830"],
                    ["--width", "600"]):
        for count in (1, 3, 4, 6, 9, 12, 15, 18, 20, 50, 300):
            pictures.append((options, "plain line", "".join(plain[:count])))
            pictures.append((options, "random line", compare.make_line(count, glyphs, seed=count)))
    return pictures


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} for process {pid}")


def window_memory(build):
    """The window's resident set, as the system counts it, before and after pasting
    PASTED_GLYPHS random glyphs and making their picture, and its peak."""
    sys.path.insert(0, str(ROOT / "tests" / "e2e"))
    import program
    import xsession
    from xsession import poll

    glyphs = compare.keyed_characters()
    rng = random.Random(compare.SEED)
    text = "".join(rng.choice(glyphs) for _ in range(PASTED_GLYPHS))
    session = xsession.Session()
    try:
        session.start()
        with tempfile.TemporaryDirectory(prefix="velomarin-memory-") as folder:
            window = program.Program(session, str(build / "velomarin"), directory=folder)
            window.start()
            pid = window.process.pid
            picture = os.path.join(folder, program.PICTURE_NAME)
            session.run(["xdotool", "windowactivate", "--sync", window.window])
            # Settled: what the window holds once it shows its keys.
            time.sleep(0.5)
            before = status_kib(pid, "VmRSS")
            clipboard_owner = session.offer_text(text)
            shown = window.screenshot_client()
            session.run(["xdotool", "key", "--window", window.window, "ctrl+v"])
            window.wait_display_change(shown, timeout=60.0)
            pasted = status_kib(pid, "VmRSS")
            session.run(["xdotool", "key", "--window", window.window, "ctrl+Return"])
            if not poll(lambda: os.path.exists(picture), 120.0, 0.05):
                raise RuntimeError("the window wrote no picture")
            # Done when the picture is the clipboard's: the last step of the key.
            poll(lambda: "image/png" in session.clipboard_targets(), 60.0, 0.05)
            after = status_kib(pid, "VmRSS")
            peak = status_kib(pid, "VmHWM")
            clipboard_owner.kill()
            window.stop()
    finally:
        session.close()
    growth = (after - before) * 1024 / PASTED_GLYPHS
    peak_per = (peak - before) * 1024 / PASTED_GLYPHS
    print(f"\nThe window, {PASTED_GLYPHS} random glyphs pasted and their picture made (VmRSS, VmHWM):")
    print(f"  {before / 1024:.1f} MiB before, {pasted / 1024:.1f} MiB pasted, {after / 1024:.1f} MiB after the "
          f"picture, peak {peak / 1024:.1f} MiB")
    print(f"  TARGET growth: {growth:.0f} bytes a character ({verdict(growth, GROWTH_TARGET)})")
    print(f"  TARGET peak while making it: {peak_per:.0f} bytes a character over the start "
          f"({verdict(peak_per, PEAK_TARGET)})")
    return [growth <= GROWTH_TARGET, peak_per <= PEAK_TARGET]


def window_picture_key(build, runs):
    """Milliseconds from a click on the picture key, a 1,000-glyph line in the window,
    to the clipboard's new owner, with the window pinned to one core."""
    sys.path.insert(0, str(ROOT / "tests" / "e2e"))
    import program
    import xsession

    session = xsession.Session()
    times = []
    try:
        session.start()
        with tempfile.TemporaryDirectory(prefix="velomarin-key-") as folder:
            window = program.Program(session, str(build / "velomarin"), directory=folder)
            window.start(prefix=("taskset", "-c", str(min(os.sched_getaffinity(0)))))
            session.run(["xdotool", "windowactivate", "--sync", window.window])
            owner = session.offer_text(plain_line())
            shown = window.screenshot_client()
            session.run(["xdotool", "key", "--window", window.window, "ctrl+v"])
            window.wait_display_change(shown, timeout=60.0)
            x, y = program.key_centre(program.RENDER_KEY)
            clock = [str(build / "bench" / "click_to_clipboard"), window.window, str(x), str(y)]
            for run in range(runs + 1):  # the first draws the inks
                owner.kill()
                owner = session.offer_text(f"run {run}")
                result = subprocess.run(clock, env=session.env, capture_output=True, text=True, timeout=60,
                                        check=True)
                if run > 0:
                    times.append(float(result.stdout.strip()))
            owner.kill()
            window.stop()
    finally:
        session.close()
    median = statistics.median(times)
    print(f"\nThe window's picture key, {PLAIN_GLYPHS}-glyph line, window on one core, {runs} clicks:")
    print(f"  {median:.1f} ms median from the click to the clipboard's new owner (min {min(times):.1f}, "
          f"max {max(times):.1f})")
    print(f"  TARGET within one frame: {median:.1f} ms ({verdict(median, FRAME_MS)})")
    return [median <= FRAME_MS]


def window_start(build, runs):
    print()
    result = subprocess.run([sys.executable, str(ROOT / "bench" / "window-start.py"), str(build), "-n", str(runs),
                             "--target", str(START_TARGET), "--content-target", str(CONTENT_TARGET)],
                            capture_output=True, text=True, check=True)
    print(result.stdout.rstrip())
    return [line.endswith("holds)") for line in result.stdout.splitlines() if "ratio velomarin" in line]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default=str(ROOT / "build"), help="build folder (default: build)")
    parser.add_argument("-n", "--runs", type=int, default=15, help="runs of each command (default 15)")
    parser.add_argument("--no-window", action="store_true", help="only the typesetter's targets")
    args = parser.parse_args()
    build = Path(args.build).resolve()
    for path in (build / "velomarin-typeset", build / "nasin-nanpa.otf", build / "bench" / "bare_png"):
        if not path.is_file():
            sys.exit(f"targets: no file {path} (build the project with its benchmarks)")
    holding = compression_targets(build)
    holding += typesetter_targets(build, args.runs)
    if not args.no_window:
        holding += window_memory(build)
        holding += window_picture_key(build, args.runs)
        holding += window_start(build, args.runs)
    print(f"\n{sum(holding)} of {len(holding)} targets hold")


if __name__ == "__main__":
    main()
