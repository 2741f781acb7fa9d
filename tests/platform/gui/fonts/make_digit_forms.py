#!/usr/bin/python3
# make_digit_forms.py: writes DigitForms.ttf, a small font whose contextual
# alternates (calt, on by default) give a digit followed by another digit a
# form of its own: a text of digits is changed by the shaper although each
# digit alone maps to a plain glyph. Needs python3-fonttools.
import os
from fontTools.fontBuilder import FontBuilder
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen

def box(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def main():
    UPEM = 1000
    digits = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
    letters = [chr(c) for c in range(ord("a"), ord("z") + 1)]
    names = [".notdef", "space", "comma", "period"] + digits + [d + ".alt" for d in digits] + letters

    glyphs, metrics = {}, {}
    for name in names:
        pen = TTGlyphPen(None)
        width = 600
        if name == ".notdef":
            box(pen, 50, 0, 550, 700)
        elif name == "space":
            width = 300
        elif name in ("comma", "period"):
            width = 250
            box(pen, 80, -120 if name == "comma" else 0, 170, 90)
        elif name in digits:
            # Plain digits: a post whose height tells them apart.
            i = digits.index(name)
            box(pen, 100, 0, 220, 300 + 40 * i)
        elif name.endswith(".alt"):
            # The alternates: a wide bar on top, plainly another shape.
            i = digits.index(name[:-4])
            box(pen, 60, 400 + 20 * i, 540, 520 + 20 * i)
        else:
            i = letters.index(name)
            box(pen, 80, 0, 480, 200 + 20 * i)
        glyphs[name] = pen.glyph()
        metrics[name] = (width, 0)

    fb = FontBuilder(UPEM, isTTF=True)
    fb.setupGlyphOrder(names)
    cmap = {0x20: "space", ord(","): "comma", ord("."): "period"}
    cmap.update({0x30 + i: d for i, d in enumerate(digits)})
    cmap.update({ord(c): c for c in letters})
    # Capitals and Cyrillic letters share the small letters' glyphs: one face
    # draws the Latin and Cyrillic alphabets.
    cmap.update({ord(c.upper()): c for c in letters})
    cmap.update({0x410 + i: letters[i % 26] for i in range(0x40)})
    cmap.update({0x401: "e", 0x451: "e"})
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Digit Forms", "styleName": "Regular"})
    # Latin and Cyrillic, in the Unicode ranges and the code pages (1252, 1251).
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                ulUnicodeRange1=(1 << 0) | (1 << 1) | (1 << 9), ulCodePageRange1=(1 << 0) | (1 << 2))
    fb.setupPost()
    addOpenTypeFeaturesFromString(fb.font, """
    languagesystem DFLT dflt;
    languagesystem latn dflt;
    languagesystem cyrl dflt;
    @digit = [%s];
    @alt = [%s];
    feature calt {
        sub @digit' @digit by @alt;
    } calt;
    """ % (" ".join(digits), " ".join(d + ".alt" for d in digits)))
    fb.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "DigitForms.ttf"))


if __name__ == "__main__":
    main()
