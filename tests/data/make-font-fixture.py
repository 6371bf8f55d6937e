#!/usr/bin/python3
# Makes tests/data/FolioBlocks.ttf: a tiny TrueType font whose letters and
# digits are solid blocks, so a page set in it is plainly darker than the same
# page set in any other font. Made with fontTools (Debian: python3-fonttools);
# the font is our own and carries no licence terms of anyone else.
import string
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def block(width, left, bottom, right, top):
    pen = TTGlyphPen(None)
    if right > left:
        pen.moveTo((left, bottom))
        pen.lineTo((left, top))
        pen.lineTo((right, top))
        pen.lineTo((right, bottom))
        pen.closePath()
    return pen.glyph()


chars = string.ascii_letters + string.digits
names = [".notdef", "space"] + ["g%02X" % ord(c) for c in chars]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
cmap = {32: "space"}
cmap.update({ord(c): "g%02X" % ord(c) for c in chars})
fb.setupCharacterMap(cmap)
glyphs = {".notdef": block(600, 50, 0, 550, 700), "space": block(600, 0, 0, 0, 0)}
for c in chars:
    glyphs["g%02X" % ord(c)] = block(600, 0, -200, 600, 800)
fb.setupGlyf(glyphs)
fb.setupHorizontalMetrics({n: (600, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "FolioBlocks", "styleName": "Regular"})
fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
fb.setupPost()
fb.save(sys.argv[1] if len(sys.argv) > 1 else "FolioBlocks.ttf")
