#!/usr/bin/python3
"""Checks that RigLCD.ttf can draw every panel text inside the panel's fixed-size labels.

    /usr/bin/python3 resources/check_font.py [FONT.ttf]

Prints each problem found and exits 1 if there is any. make_font.py runs it on every build.
"""

import pathlib
import sys

from fontTools.ttLib import TTFont

import lcd_segments as lcd

NAME_ID_FAMILY = 1


def check(path):
    """Returns a list of problems, empty when the font is fit for the panel."""
    font = TTFont(str(path))
    problems = []

    family = font["name"].getDebugName(NAME_ID_FAMILY)
    if family != lcd.FAMILY:
        problems.append(f"family is {family!r}, the panel asks for {lcd.FAMILY!r}")

    cmap = font.getBestCmap()
    glyf = font["glyf"]
    needed = sorted(set("".join(lcd.PANEL_TEXTS)))
    for character in needed:
        name = cmap.get(ord(character))
        if name is None:
            problems.append(f"no glyph for {character!r}")
        elif character != " " and glyf[name].numberOfContours == 0:
            problems.append(f"glyph for {character!r} is empty")

    # Monospaced: the readouts line up digit under digit whatever the text.
    advances = {name: advance for name, (advance, _) in font["hmtx"].metrics.items()}
    widths = set(advances.values())
    if len(widths) != 1:
        problems.append(f"advances differ: {sorted(widths)}")
    if not font["post"].isFixedPitch:
        problems.append("post table does not mark the font fixed-pitch")

    # Ink outside the cell or the line box would be clipped by the fixed-size labels.
    ascent = font["hhea"].ascent
    descent = -font["hhea"].descent
    for name in font.getGlyphOrder():
        glyph = glyf[name]
        if glyph.numberOfContours == 0:
            continue
        if glyph.xMin < 0 or glyph.xMax > advances[name]:
            problems.append(f"{name} spills out of its cell: x {glyph.xMin}..{glyph.xMax}")
        if glyph.yMin < -descent or glyph.yMax > ascent:
            problems.append(f"{name} spills out of the line: y {glyph.yMin}..{glyph.yMax}")
    return problems


def report(path):
    """Prints the problems of the font at path; returns the exit status."""
    problems = check(path)
    for problem in problems:
        print(f"{path}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    default = pathlib.Path(__file__).resolve().parent / "RigLCD.ttf"
    sys.exit(report(sys.argv[1] if len(sys.argv) > 1 else default))
