#!/usr/bin/python3
"""The folders' layering, from the includes: a folder includes only from itself and the
folders below it, and only gui/ includes Qt.

usage: layering.py SOURCE_DIR

Prints every include that breaks the order, as FILE:LINE: the line, and ends with 1 then.
"""
import os
import re
import sys

# Lowest first: each may include from those before it.
LAYERS = ["base", "text", "words", "files", "encode", "gui", "font", "typeset", "app", "ime", "cli"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def faults(root):
    rank = {folder: i for i, folder in enumerate(LAYERS)}
    for folder in LAYERS:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        found = INCLUDE.match(line)
                        if not found:
                            continue
                        quoted, target = found.group(1) == '"', found.group(2)
                        where = "%s:%d: %s" % (os.path.relpath(path, root), number, line.strip())
                        if quoted and "/" in target:
                            upper = target.split("/")[0]
                            if upper in rank and rank[upper] > rank[folder]:
                                yield "%s  (%s/ is above %s/)" % (where, upper, folder)
                        elif not quoted and target.startswith("Q") and folder != "gui":
                            yield "%s  (only gui/ includes Qt)" % where


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1])
    found = list(faults(sys.argv[1]))
    for fault in found:
        print(fault)
    print("%d include%s against the layering" % (len(found), "" if len(found) == 1 else "s"))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
