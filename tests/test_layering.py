#!/usr/bin/python3
"""The layering check itself: on a small tree of its own it passes the clean layout and
names each planted fault, so that a pass on the real tree means something."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layering  # noqa: E402

# Two folders as the real ones: gui/ knows Qt; typeset/ builds a drawing-free library
# (compose) and one on top that links gui/.
CLEAN = {
    "base/CMakeLists.txt": "add_library(velomarin_base INTERFACE)\n",
    "base/limits.h": "#pragma once\nnamespace base {\nconstexpr int widest = 10;\n}\n",
    "gui/CMakeLists.txt": "add_library(velomarin_gui STATIC gui.cpp)\n"
                          "target_link_libraries(velomarin_gui PUBLIC velomarin_base PRIVATE Qt6::Gui)\n"
                          "add_library(velomarin_testsupport STATIC inspect.cpp)\n"
                          "target_link_libraries(velomarin_testsupport PUBLIC velomarin_gui PRIVATE Qt6::Gui)\n",
    "gui/inspect.cpp": "#include \"gui/gui.h\"\n#include <QWidget>\n",
    "gui/gui.h": "#pragma once\n#include \"base/limits.h\"\nnamespace gui {\nconstexpr int widest = 10;\n}\n",
    "gui/gui.cpp": "#include \"gui/gui.h\"\n#include <QImage>\nnamespace gui {\n}\n",
    "typeset/CMakeLists.txt": "# the drawing-free part\nadd_library(velomarin_compose STATIC layout.cpp)\n"
                              "target_link_libraries(velomarin_compose PUBLIC velomarin_base)\n"
                              "add_library(velomarin_typeset STATIC\n  measure.cpp)\n"
                              "target_link_libraries(velomarin_typeset PUBLIC velomarin_compose velomarin_gui)\n",
    "typeset/layout.h": "#pragma once\n#include \"base/limits.h\"\nnamespace typeset {\n}\n",
    "typeset/layout.cpp": "#include \"typeset/layout.h\"\n// gui::widest is the platform's, base::widest ours\n"
                          "namespace typeset {\nint w() { return base::widest; }\n}\n",
    "typeset/measure.cpp": "#include \"gui/gui.h\"\n#include \"typeset/layout.h\"\n"
                           "namespace typeset {\nint m() { return gui::widest; }\n}\n",
}

# Each case: the files changed, and the file and the words of the fault it must name.
PLANTED = [
    ("a gui/ header in the drawing-free library",
     {"typeset/layout.cpp": "#include \"gui/gui.h\"\nnamespace typeset {\n}\n"},
     "typeset/layout.cpp:1", "gui/ is not linked by velomarin_compose"),
    ("a gui/ header by way of a header of its own folder",
     {"typeset/layout.h": "#pragma once\n#include \"gui/gui.h\"\n"},
     "typeset/layout.h:2", "gui/ is not linked by velomarin_compose"),
    ("a platform constant without its header",
     {"typeset/layout.cpp": "namespace typeset {\nint w() { return gui::widest; }\n}\n"},
     "typeset/layout.cpp:2", "gui:: is gui/'s, not linked by velomarin_compose"),
    ("a header from a folder above",
     {"gui/gui.h": "#pragma once\n#include \"typeset/layout.h\"\n"},
     "gui/gui.h:2", "typeset/ is above gui/"),
    ("Qt outside gui/",
     {"typeset/measure.cpp": "#include <QtGui/QPainter>\n"},
     "typeset/measure.cpp:1", "only gui/ includes Qt"),
    ("a shipped library linking the tests' support",
     {"typeset/CMakeLists.txt": "add_library(velomarin_compose STATIC layout.cpp)\n"
                                "target_link_libraries(velomarin_compose PUBLIC velomarin_base)\n"
                                "add_library(velomarin_typeset STATIC measure.cpp)\n"
                                "target_link_libraries(velomarin_typeset PUBLIC velomarin_compose velomarin_testsupport)\n"},
     "typeset/CMakeLists.txt:4", "velomarin_typeset links velomarin_testsupport"),
    ("Qt in a library that links none",
     {"gui/CMakeLists.txt": "add_library(velomarin_gui STATIC gui.cpp)\n"},
     "gui/gui.cpp:2", "velomarin_gui links no Qt"),
]


def plant(root, files):
    for path, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)


class Layering(unittest.TestCase):
    def test_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            plant(root, CLEAN)
            self.assertEqual(layering.faults(root), [])

    def test_each_planted_fault_is_named(self):
        for name, change, where, why in PLANTED:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                plant(root, CLEAN)
                plant(root, change)
                found = layering.faults(root)
                self.assertTrue(any(f.startswith(where + ":") and why in f for f in found),
                                "%s: %s (%s) not in %s" % (name, where, why, found))


if __name__ == "__main__":
    unittest.main()
