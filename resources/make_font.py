#!/usr/bin/python3
"""Builds RigLCD.ttf, the panel's seven-segment LCD font (family "RigLCD_1"), and checks it.

Needs fontTools (Debian: python3-fonttools). The output is byte-for-byte the same on every run,
so the committed font only changes when the drawing does.

    /usr/bin/python3 resources/make_font.py [OUTPUT.ttf]
"""

import pathlib
import sys

from fontTools.agl import UV2AGL
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen

import check_font
import lcd_segments as lcd

STYLE = "Bold"  # the panel asks for bold; a bold face avoids synthetic emboldening
VERSION = "1.000"
# Fixed creation time so that rebuilding does not change the file.
TIMESTAMP = timestampFromString("Thu Jan  1 00:00:00 2026")

FS_SELECTION_BOLD = 1 << 5
FS_SELECTION_USE_TYPO_METRICS = 1 << 7
MAC_STYLE_BOLD = 1 << 0
WEIGHT_BOLD = 700
PANOSE_FIELDS = (
    "bFamilyType bSerifStyle bWeight bProportion bContrast "
    "bStrokeVariation bArmStyle bLetterForm bMidline bXHeight"
).split()


def glyph_name(character):
    return UV2AGL[ord(character)]


def draw(polygons):
    pen = TTGlyphPen(None)
    for polygon in polygons:
        pen.moveTo(polygon[0])
        for point in polygon[1:]:
            pen.lineTo(point)
        pen.closePath()
    return pen.glyph()


def notdef_outline():
    """A hollow box: outer contour clockwise, inner one counter-clockwise."""
    left, right, bottom, top = lcd.LEFT, lcd.RIGHT, lcd.BOTTOM, lcd.TOP
    inset = lcd.STROKE
    outer = [(left, bottom), (left, top), (right, top), (right, bottom)]
    inner = [
        (left + inset, bottom + inset),
        (right - inset, bottom + inset),
        (right - inset, top - inset),
        (left + inset, top - inset),
    ]
    return [outer, inner]


def build():
    characters = sorted(lcd.CHARACTERS)
    names = [".notdef"] + [glyph_name(c) for c in characters]
    glyphs = {".notdef": draw(notdef_outline())}
    glyphs.update({glyph_name(c): draw(lcd.outline(c)) for c in characters})

    builder = FontBuilder(lcd.UNITS_PER_EM, isTTF=True)
    builder.updateHead(created=TIMESTAMP, modified=TIMESTAMP, macStyle=MAC_STYLE_BOLD)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({ord(c): glyph_name(c) for c in characters})
    builder.setupGlyf(glyphs)
    outlines = builder.font["glyf"]
    # Left side bearing = the glyph's leftmost ink; an empty glyph has none.
    builder.setupHorizontalMetrics(
        {name: (lcd.ADVANCE, getattr(outlines[name], "xMin", 0)) for name in names}
    )
    builder.setupHorizontalHeader(ascent=lcd.ASCENT, descent=-lcd.DESCENT, lineGap=0)
    builder.setupNameTable(
        {
            "copyright": "Copyright (c) the Tarvex authors",
            "familyName": lcd.FAMILY,
            "styleName": STYLE,
            "uniqueFontIdentifier": f"Tarvex: {lcd.FAMILY} {STYLE}: {VERSION}",
            "fullName": f"{lcd.FAMILY} {STYLE}",
            "version": f"Version {VERSION}",
            "psName": f"{lcd.FAMILY}-{STYLE}",
            "licenseDescription": "MIT License",
        }
    )
    panose = dict.fromkeys(PANOSE_FIELDS, 0)
    panose.update(bFamilyType=2, bWeight=8, bProportion=9)  # Latin text, bold, monospaced
    builder.setupOS2(
        version=4,
        usWeightClass=WEIGHT_BOLD,
        fsType=0,  # installable: the program adds it to the system font table
        fsSelection=FS_SELECTION_BOLD | FS_SELECTION_USE_TYPO_METRICS,
        achVendID="UKWN",
        panose=panose,
        sTypoAscender=lcd.ASCENT,
        sTypoDescender=-lcd.DESCENT,
        sTypoLineGap=0,
        usWinAscent=lcd.ASCENT,
        usWinDescent=lcd.DESCENT,
        sxHeight=lcd.MIDDLE + lcd.STROKE // 2,  # top of the middle bar, where n, o, r, u end
        sCapHeight=lcd.TOP,
        yStrikeoutSize=lcd.STROKE,
        yStrikeoutPosition=lcd.MIDDLE,
    )
    builder.setupPost(isFixedPitch=1, underlinePosition=0, underlineThickness=lcd.STROKE // 2)
    return builder


def main(argv):
    here = pathlib.Path(__file__).resolve().parent
    output = pathlib.Path(argv[1]) if len(argv) > 1 else here / "RigLCD.ttf"
    build().save(str(output))
    return check_font.report(output)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
