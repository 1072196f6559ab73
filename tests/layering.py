#!/usr/bin/python3
"""The layering, from the includes and the build's own link lines.

usage: layering.py SOURCE_DIR

Folders: a folder includes only from itself and the folders below it, and only gui/
includes Qt. Libraries: a folder may build more than one (typeset/'s drawing-free part
links no gui/), so the sources of every library and program the folders build, and every
header they reach through other headers, take headers only from folders whose libraries
it links (its own among them), and Qt only when it links Qt. A name qualified with a
folder's own namespace (gui::maximumImageWidth) needs that folder linked too: a constant
cannot come in by way of a header that happens to include it. No library or program of
the folders links a test-support library (a name ending in _testsupport) but another
one: what the tests alone use is not shipped.

Prints every fault as FILE:LINE: the line  (why), and ends with 1 then.
"""
import os
import re
import sys
from collections import namedtuple

# Lowest first: each may include from those before it.
LAYERS = ["base", "text", "words", "files", "encode", "gui", "font", "typeset", "app", "ime", "cli"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
TARGET = re.compile(r"\b(add_library|add_executable|qt_add_executable|target_sources|target_link_libraries)\s*\(([^)]*)\)")
NAMESPACE = re.compile(r"^\s*namespace\s+(\w+)", re.M)
KEYWORDS = {"STATIC", "SHARED", "MODULE", "INTERFACE", "OBJECT", "PUBLIC", "PRIVATE", "WIN32", "MACOSX_BUNDLE"}

Target = namedtuple("Target", "name folder sources links")


def is_qt(target):
    return target.startswith("Q") or re.fullmatch(r"q\w+\.h", target) is not None


def cmake_targets(root):
    """Every library and program the folders build: its sources and what it links."""
    targets = {}
    for folder in LAYERS:
        path = os.path.join(root, folder, "CMakeLists.txt")
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        for command, arguments in TARGET.findall(text):
            words = [w for w in arguments.split() if w not in KEYWORDS]
            if not words:
                continue
            name, rest = words[0], words[1:]
            if command == "target_link_libraries":
                if name in targets:
                    targets[name].links.extend(w for w in rest if not w.startswith("$"))
                continue
            if command != "target_sources" and name not in targets:
                targets[name] = Target(name, folder, set(), [])
            if name in targets:
                targets[name].sources.update(os.path.join(folder, w) for w in rest
                                             if w.endswith((".cpp", ".h")) and not w.startswith("$"))
    return targets


def closure(name, targets):
    """The target and everything it links, directly or through what it links."""
    seen, todo = set(), [name]
    while todo:
        t = todo.pop()
        if t in seen:
            continue
        seen.add(t)
        if t in targets:
            todo.extend(targets[t].links)
    return seen


def includes(root, path):
    """(line number, line, bracket, target) of every include in the file."""
    with open(os.path.join(root, path), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            found = INCLUDE.match(line)
            if found:
                yield number, line.strip(), found.group(1), found.group(2)


def project_header(root, target):
    return "/" in target and target.split("/")[0] in LAYERS and os.path.exists(os.path.join(root, target))


def folder_faults(root):
    rank = {folder: i for i, folder in enumerate(LAYERS)}
    for folder in LAYERS:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root)
                for number, line, bracket, target in includes(root, path):
                    where = "%s:%d: %s" % (path, number, line)
                    if bracket == '"' and "/" in target:
                        upper = target.split("/")[0]
                        if upper in rank and rank[upper] > rank[folder]:
                            yield where, "%s/ is above %s/" % (upper, folder)
                    elif bracket == "<" and is_qt(target) and folder != "gui":
                        yield where, "only gui/ includes Qt"


def owned_namespaces(root):
    """Namespaces that one folder alone declares, by folder."""
    declared = {}
    for folder in LAYERS:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                        for namespace in NAMESPACE.findall(f.read()):
                            declared.setdefault(namespace, set()).add(folder)
    return {ns: folders.pop() for ns, folders in declared.items() if len(folders) == 1}


def without_comments_and_strings(line):
    line = re.sub(r'"(\\.|[^"\\])*"', '""', line)
    return line.split("//")[0]


def library_faults(root):
    targets = cmake_targets(root)
    namespaces = owned_namespaces(root)
    for target in sorted(targets.values(), key=lambda t: t.name):
        linked = closure(target.name, targets)
        linked_folders = {targets[t].folder for t in linked if t in targets}
        knows_qt = any(t.startswith("Qt6::") for t in linked)

        seen, todo = set(), sorted(s for s in target.sources if os.path.exists(os.path.join(root, s)))
        while todo:
            path = todo.pop()
            if path in seen:
                continue
            seen.add(path)
            for number, line, bracket, included in includes(root, path):
                where = "%s:%d: %s" % (path, number, line)
                if bracket == "<" and is_qt(included) and not knows_qt:
                    yield where, "%s links no Qt" % target.name
                if bracket != '"' or not project_header(root, included):
                    continue
                if included.split("/")[0] not in linked_folders:
                    yield where, "%s/ is not linked by %s" % (included.split("/")[0], target.name)
                else:
                    todo.append(included)
            with open(os.path.join(root, path), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    for namespace in re.findall(r"(?<![\w:])(\w+)::", without_comments_and_strings(line)):
                        folder = namespaces.get(namespace)
                        if folder is not None and folder not in linked_folders:
                            yield ("%s:%d: %s" % (path, number, line.strip()),
                                   "%s:: is %s/'s, not linked by %s" % (namespace, folder, target.name))


def support_faults(root):
    targets = cmake_targets(root)
    for target in targets.values():
        if target.name.endswith("_testsupport"):
            continue
        for linked in sorted(closure(target.name, targets) - {target.name}):
            if not linked.endswith("_testsupport"):
                continue
            path = os.path.join(target.folder, "CMakeLists.txt")
            with open(os.path.join(root, path), encoding="utf-8") as f:
                lines = f.read().split("\n")
            number = next((i for i, line in enumerate(lines, 1) if target.name in line and linked in line), 1)
            yield ("%s:%d: %s" % (path, number, lines[number - 1].strip()),
                   "%s links %s, which only the tests may" % (target.name, linked))


def faults(root):
    found = {}
    for where, why in list(folder_faults(root)) + list(library_faults(root)) + list(support_faults(root)):
        found.setdefault(where, why)
    return ["%s  (%s)" % item for item in found.items()]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1])
    found = faults(sys.argv[1])
    for fault in found:
        print(fault)
    print("%d fault%s against the layering" % (len(found), "" if len(found) == 1 else "s"))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
