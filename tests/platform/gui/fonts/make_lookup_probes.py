#!/usr/bin/python3
# make_lookup_probes.py: writes the small fonts of the layout lookup tests.
# MarkLookups.ttf: its mark feature holds a mark to base attachment (a, c
# take the mark; the bases stay put) and a single positioning that widens
# b, a base: the shaper changes b although only a mark feature reaches it.
# KeyProbe.ttf and KeyProbeKerned.ttf: two faces of one family and style,
# neither with layout tables; the second kerns a before v by a legacy kern
# table. Needs python3-fonttools.
import os
from fontTools.fontBuilder import FontBuilder
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

from make_digit_forms import box

HERE = os.path.dirname(os.path.abspath(__file__))
letters = [chr(c) for c in range(ord("a"), ord("z") + 1)]


def build(family, extra_glyphs, features, kern=None, file=None):
    names = [".notdef", "space", "comma", "period"] + [str(d) for d in "0123456789"] + letters + extra_glyphs
    names = [{"0": "zero", "1": "one", "2": "two", "3": "three", "4": "four", "5": "five", "6": "six",
              "7": "seven", "8": "eight", "9": "nine"}.get(n, n) for n in names]
    glyphs, metrics = {}, {}
    for i, name in enumerate(names):
        pen = TTGlyphPen(None)
        width = 600
        if name == ".notdef":
            box(pen, 50, 0, 550, 700)
        elif name == "space":
            width = 300
        elif name == "acutecomb":
            width = 0
            box(pen, -300, 600, -200, 750)
        else:
            box(pen, 80, 0, 480, 150 + 20 * (i % 26))
        glyphs[name] = pen.glyph()
        metrics[name] = (width, 0)
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    cmap = {0x20: "space", ord(","): "comma", ord("."): "period"}
    cmap.update({0x30 + i: n for i, n in enumerate(names[4:14])})
    cmap.update({ord(c): c for c in letters})
    # Capitals and Cyrillic letters share the small letters' glyphs: one face
    # draws the Latin and Cyrillic alphabets.
    cmap.update({ord(c.upper()): c for c in letters})
    cmap.update({0x410 + i: letters[i % 26] for i in range(0x40)})
    cmap.update({0x401: "e", 0x451: "e"})
    if "acutecomb" in names:
        cmap[0x301] = "acutecomb"
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                ulUnicodeRange1=(1 << 0) | (1 << 1) | (1 << 9), ulCodePageRange1=(1 << 0) | (1 << 2))
    fb.setupPost()
    if features:
        addOpenTypeFeaturesFromString(fb.font, features)
    if kern:
        table = newTable("kern")
        table.version = 0
        sub = KernTable_format_0()
        sub.version, sub.coverage, sub.format = 0, 1, 0
        sub.kernTable = kern
        table.kernTables = [sub]
        fb.font["kern"] = table
    fb.save(os.path.join(HERE, file))


build("Mark Lookups", ["acutecomb"], """
languagesystem DFLT dflt;
languagesystem latn dflt;
languagesystem cyrl dflt;
markClass acutecomb <anchor -250 600> @TOP;
table GDEF {
    GlyphClassDef [%s], , [acutecomb], ;
} GDEF;
feature mark {
    lookup attach {
        pos base [a c] <anchor 300 700> mark @TOP;
    } attach;
    lookup widen {
        pos b <0 0 300 0>;
    } widen;
} mark;
""" % " ".join(letters), file="MarkLookups.ttf")
build("Key Probe", [], None, file="KeyProbe.ttf")
build("Key Probe", [], None, kern={("a", "v"): -300}, file="KeyProbeKerned.ttf")
