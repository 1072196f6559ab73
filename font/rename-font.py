#!/usr/bin/python3
"""Write a copy of the built glyph font under a family name of its own, for installing
into the system's fonts folder.

usage: rename-font.py FONT.otf OUT.otf

Other programs may have a font called "nasin-nanpa" installed: the program's own copy
keeps that family and is registered for the program alone, while the copy that other
programs see is "Velomarin Sitelen Pona", so the two never stand in for each other.
Only the names change (the name table and the CFF font's own names): outlines, metrics
and layout stay byte for byte what the program draws with.
"""
import sys

from fontTools.ttLib import TTFont

FAMILY = "Velomarin Sitelen Pona"
POSTSCRIPT = "VelomarinSitelenPona-Regular"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[1])
    source, out = sys.argv[1], sys.argv[2]
    # The build is reproducible: the copy keeps the source's dates.
    font = TTFont(source, recalcTimestamp=False)
    name = font["name"]
    version = name.getDebugName(5)
    for record in list(name.names):
        if record.nameID in (1, 3, 4, 6, 16):
            name.removeNames(nameID=record.nameID)
    for name_id, text in ((1, FAMILY), (3, f"{POSTSCRIPT};{version}"), (4, FAMILY), (6, POSTSCRIPT),
                          (16, FAMILY)):
        name.setName(text, name_id, 3, 1, 0x409)
        name.setName(text, name_id, 1, 0, 0)
    cff = font["CFF "].cff
    top = cff[cff.fontNames[0]]
    cff.fontNames[0] = POSTSCRIPT
    top.FamilyName = FAMILY
    top.FullName = FAMILY
    font.save(out, reorderTables=True)


if __name__ == "__main__":
    main()
