#!/usr/bin/env python3
"""Every text the window says (say(u"...") and german(u"...") in app/) has a translation
in every app/translations/velomarin_*.ts, and no translation is left for a text the
program no longer says.
usage: translations.py APP_FOLDER TRANSLATIONS_FOLDER"""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

LITERAL = re.compile(r'\b(?:say|german)\(\s*u"((?:[^"\\]|\\.)*)"')


def decode(literal):
    """A C++ u"" literal's text: \\uXXXX, \\" and \\\\ as C++ reads them."""
    return re.sub(r'\\u([0-9A-Fa-f]{4})|\\(["\\])',
                  lambda m: chr(int(m.group(1), 16)) if m.group(1) else m.group(2), literal)


def said(app):
    texts = set()
    for path in glob.glob(os.path.join(app, "*.cpp")) + glob.glob(os.path.join(app, "*.h")):
        with open(path, encoding="utf-8") as f:
            texts.update(decode(m.group(1)) for m in LITERAL.finditer(f.read()))
    return texts


def main():
    app, folder = sys.argv[1:3]
    texts = said(app)
    if len(texts) < 10:
        sys.exit("found only %d texts in %s: the pattern no longer matches the code" % (len(texts), app))
    failures = []
    sources = sorted(glob.glob(os.path.join(folder, "velomarin_*.ts")))
    if not sources:
        sys.exit("no translations in " + folder)
    for path in sources:
        translated = {}
        for message in ET.parse(path).getroot().iter("message"):
            translated[message.findtext("source")] = (message.findtext("translation") or "").strip()
        name = os.path.basename(path)
        failures += ["%s: no translation of %r" % (name, t) for t in sorted(texts) if not translated.get(t)]
        failures += ["%s: %r is no longer said" % (name, t) for t in sorted(set(translated) - texts)]
        for source, text in translated.items():
            if source.count("%1") != text.count("%1"):
                failures.append("%s: %r and its translation differ in %%1" % (name, source))
        print("%s: %d texts" % (name, len(translated)))
    if failures:
        sys.exit("\n".join(failures))


main()
