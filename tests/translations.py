#!/usr/bin/env python3
"""The translations are kept from the sources by lupdate: the texts it finds marked by say()
and german() are every text of each .ts file, all in the one context the program asks
(gui::translationContext), each with the translation the file had for it.
usage: translations.py LUPDATE TS_FILE... --options LUPDATE_OPTION... --sources SOURCE...
       [--update | --expect-missing TEXT]
Without an option it checks: each file is as it would be kept (a text the program says
and a file lacks, or one it no longer says, fails), and every text has its translation,
finished, with the same %1 as the German. --update keeps the files so (the build's target
update_translations); a new text comes in unfinished, to be translated. With
--expect-missing the check must fail and name TEXT (the sources then hold a text no
translation has): the check of the check.

lupdate gives a text the context of the class or namespace it stands in, and reads some
free functions' return types as classes ("Qualifying with unknown namespace/class",
"lacks Q_OBJECT macro"): the window says each text wherever it stands, so the texts are
gathered into one context here and those warnings are left out."""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

CONTEXT = "velomarin"
HARMLESS = ("Qualifying with unknown namespace/class", "lacks Q_OBJECT macro")


def split_arguments(argv):
    groups = {"ts": [], "--options": [], "--sources": [], "--expect-missing": [], "--update": []}
    current = "ts"
    for argument in argv[1:]:
        if argument in groups:
            current = argument
            if argument == "--update":
                groups[argument].append(True)
        else:
            groups[current].append(argument)
    return argv[0], groups


def said_texts(lupdate, options, sources):
    """The texts lupdate finds, each once, in the order of the German: a text moved in the
    sources leaves the files as they are."""
    with tempfile.TemporaryDirectory() as folder:
        found = os.path.join(folder, "found.ts")
        run = subprocess.run([lupdate] + options + sources + ["-ts", found], capture_output=True, text=True)
        warnings = [line for line in run.stderr.splitlines() if line.strip() and not any(h in line for h in HARMLESS)]
        if run.returncode != 0 or warnings:
            sys.exit("lupdate:\n" + "\n".join(warnings or [run.stderr]))
        texts = []
        for message in ET.parse(found).getroot().iter("message"):
            source = message.findtext("source")
            if source not in texts:
                texts.append(source)
        return sorted(texts)


MARKED = re.compile(r'\b(?:say|german)\(\s*"((?:[^"\\]|\\.)*)"')


def marked_texts(sources):
    """The texts written as say("...") or german("..."), as a plain reading finds them."""
    texts = set()
    for path in sources:
        with open(path, encoding="utf-8") as f:
            texts.update(m.group(1).replace('\\"', '"') for m in MARKED.finditer(f.read()))
    return texts


def kept_translations(path):
    """source -> (translation, finished) of every message in the file."""
    kept = {}
    for message in ET.parse(path).getroot().iter("message"):
        translation = message.find("translation")
        text = (translation.text or "") if translation is not None else ""
        finished = translation is not None and translation.get("type") is None and text.strip() != ""
        kept[message.findtext("source")] = (text, finished)
    return kept


def protect(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("'", "&apos;"))


def kept_file(path, texts):
    """The file as lupdate's texts and its own translations make it."""
    language = ET.parse(path).getroot().get("language")
    kept = kept_translations(path)
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<!DOCTYPE TS>",
             '<TS version="2.1" language="%s">' % language, "<context>", "    <name>%s</name>" % CONTEXT]
    for source in texts:
        text, finished = kept.get(source, ("", False))
        lines += ["    <message>", "        <source>%s</source>" % protect(source),
                  "        <translation%s>%s</translation>" % ("" if finished else ' type="unfinished"', protect(text)),
                  "    </message>"]
    lines += ["</context>", "</TS>"]
    return "\n".join(lines) + "\n"


MENU = "Optionen"  # the options menu's German name, which help and hints speak of
GERMAN_QUOTE = "\u201E"  # „, which no other language here opens a quotation with


def problems_of(name, texts, kept):
    found = []
    menu = kept.get(MENU, (MENU, True))[0]
    for source in texts:
        text, finished = kept.get(source, ("", False))
        if not finished:
            found.append("%s: no translation of %r" % (name, source))
            continue
        if source.count("%1") != text.count("%1"):
            found.append("%s: %r and its translation differ in %%1" % (name, source))
        if GERMAN_QUOTE in text:
            found.append("%s: German quotation marks in the translation of %r" % (name, source))
        if source != MENU and MENU in source and menu != MENU and (menu not in text or MENU in text):
            found.append("%s: the translation of %r names the menu otherwise than as %r" % (name, source, menu))
    return found


def main():
    lupdate, groups = split_arguments(sys.argv[1:])
    ts_files, expected = groups["ts"], groups["--expect-missing"]
    if not ts_files or not groups["--sources"]:
        sys.exit(__doc__)
    texts = said_texts(lupdate, groups["--options"], groups["--sources"])
    if len(texts) < 10:
        sys.exit("lupdate found only %d texts: it no longer reads the sources' marks" % len(texts))
    unseen = sorted(marked_texts(groups["--sources"]) - set(texts))
    if unseen:
        sys.exit("lupdate does not see %s: a say() inside another's arguments, or a text not written as one "
                 "literal, is lost to it" % unseen)
    if groups["--update"]:
        for path in ts_files:
            content = kept_file(path, texts)
            with open(path, "w", encoding="utf-8") as f:
                f.write(content)
            missing = problems_of(os.path.basename(path), texts, kept_translations(path))
            print("%s: %d texts, %d to translate" % (os.path.basename(path), len(texts), len(missing)))
        return
    failures = []
    for path in ts_files:
        name = os.path.basename(path)
        with open(path, encoding="utf-8") as f:
            if f.read() != kept_file(path, texts):
                failures.append("%s is not as lupdate keeps it from the sources: build the target "
                                "update_translations, then translate what it marks unfinished" % name)
        kept = kept_translations(path)
        failures += ["%s: %r is no longer said" % (name, source) for source in kept if source not in texts]
        failures += problems_of(name, texts, kept)
    if expected:
        missing = [text for text in expected if not any("no translation of %r" % text in f for f in failures)]
        if missing:
            sys.exit("the check did not name the untranslated %s; it said:\n%s" % (missing, "\n".join(failures)))
        print("the check fails on the untranslated text, as it should")
        return
    if failures:
        sys.exit("\n".join(failures))
    for path in ts_files:
        print("%s: %d texts, all translated" % (os.path.basename(path), len(texts)))


main()
