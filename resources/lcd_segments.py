"""Segment geometry of the RigLCD_1 font, shared by the font and the icon generators and the check.

Coordinates are font units (1000 to the em), y pointing up, baseline at 0. Every glyph sits
in the same cell, ADVANCE wide, and keeps its ink between 0 and ASCENT so that the fixed-size
panel labels never clip it. Outlines are convex polygons, listed clockwise as TrueType wants.
"""

FAMILY = "RigLCD_1"
UNITS_PER_EM = 1000
ADVANCE = 390
ASCENT = 800
DESCENT = 0

STROKE = 80  # segment thickness
GAP = 10  # space between neighbouring segments
LEFT, RIGHT = 40, 350  # ink box of a digit
BOTTOM, TOP = 20, 740

_HALF = STROKE // 2
_X_LEFT, _X_RIGHT = LEFT + _HALF, RIGHT - _HALF  # centre lines of the vertical segments
_X_CENTRE = (LEFT + RIGHT) // 2
_Y_BOTTOM, _Y_TOP = BOTTOM + _HALF, TOP - _HALF  # centre lines of the horizontal segments
MIDDLE = (BOTTOM + TOP) // 2  # centre line of the middle bar


def _horizontal(x0, x1, y):
    """A bar from x0 to x1 on centre line y, its ends cut to points."""
    h = _HALF
    return [(x0, y), (x0 + h, y + h), (x1 - h, y + h), (x1, y), (x1 - h, y - h), (x0 + h, y - h)]


def _vertical(x, y0, y1):
    """A bar from y0 up to y1 on centre line x, its ends cut to points."""
    h = _HALF
    return [(x, y0), (x - h, y0 + h), (x - h, y1 - h), (x, y1), (x + h, y1 - h), (x + h, y0 + h)]


def _square(x, y, size):
    """An axis-aligned square centred on x with its bottom at y."""
    half = size // 2
    return [(x - half, y), (x - half, y + size), (x + half, y + size), (x + half, y)]


_DOT = STROKE + 16
_PLUS_ARM = (_X_RIGHT - _X_LEFT) // 2
_Z_WIDTH = STROKE * 3 // 2

# The seven classic segments (a top, b/c right, d bottom, e/f left, g middle), the two halves of
# g and the centre column that a few letters need, the decimal dot and some single-purpose shapes.
SEGMENTS = {
    "a": _horizontal(_X_LEFT + GAP, _X_RIGHT - GAP, _Y_TOP),
    "b": _vertical(_X_RIGHT, MIDDLE + GAP, _Y_TOP - GAP),
    "c": _vertical(_X_RIGHT, _Y_BOTTOM + GAP, MIDDLE - GAP),
    "d": _horizontal(_X_LEFT + GAP, _X_RIGHT - GAP, _Y_BOTTOM),
    "e": _vertical(_X_LEFT, _Y_BOTTOM + GAP, MIDDLE - GAP),
    "f": _vertical(_X_LEFT, MIDDLE + GAP, _Y_TOP - GAP),
    "g": _horizontal(_X_LEFT + GAP, _X_RIGHT - GAP, MIDDLE),
    "centre-top": _vertical(_X_CENTRE, MIDDLE + GAP, _Y_TOP - GAP),
    "centre-bottom": _vertical(_X_CENTRE, _Y_BOTTOM + GAP, MIDDLE - GAP),
    "dot": _square(_X_CENTRE, BOTTOM, _DOT),
    "i-dot": _square(_X_CENTRE, (MIDDLE + _Y_TOP) // 2 - _DOT // 2, _DOT),
    "bang": _vertical(_X_CENTRE, BOTTOM + _DOT + 2 * GAP, _Y_TOP - GAP),
    "plus-left": _horizontal(_X_CENTRE - _PLUS_ARM, _X_CENTRE - GAP, MIDDLE),
    "plus-right": _horizontal(_X_CENTRE + GAP, _X_CENTRE + _PLUS_ARM, MIDDLE),
    "plus-up": _vertical(_X_CENTRE, MIDDLE + GAP, MIDDLE + _PLUS_ARM),
    "plus-down": _vertical(_X_CENTRE, MIDDLE - _PLUS_ARM, MIDDLE - GAP),
    # The stroke of "z", from under the right end of g down to the left end of d.
    "z-stroke": [
        (LEFT, _Y_BOTTOM + _HALF + GAP),
        (RIGHT - _Z_WIDTH, MIDDLE - _HALF - GAP),
        (RIGHT, MIDDLE - _HALF - GAP),
        (LEFT + _Z_WIDTH, _Y_BOTTOM + _HALF + GAP),
    ],
}

# Letters take their usual seven-segment forms (B as "b", a as "A", S as "5", O as "0");
# i, l, z, "+" and "!" use the centre column or a stroke of their own to stay readable.
CHARACTERS = {
    "0": "a b c d e f",
    "1": "b c",
    "2": "a b d e g",
    "3": "a b c d g",
    "4": "b c f g",
    "5": "a c d f g",
    "6": "a c d e f g",
    "7": "a b c",
    "8": "a b c d e f g",
    "9": "a b c d f g",
    " ": "",
    "!": "bang dot",
    "+": "plus-left plus-right plus-up plus-down",
    "-": "g",
    ".": "dot",
    "A": "a b c e f g",
    "B": "c d e f g",
    "C": "a d e f",
    "F": "a e f g",
    "H": "b c e f g",
    "O": "a b c d e f",
    "S": "a c d f g",
    "a": "a b c e f g",
    "d": "b c d e g",
    "e": "a b d e f g",
    "i": "centre-bottom i-dot",
    "l": "centre-top centre-bottom",
    "n": "c e g",
    "o": "c d e g",
    "p": "a b e f g",
    "q": "a b c f g",
    "r": "e g",
    "s": "a c d f g",
    "t": "d e f g",
    "u": "c d e",
    "z": "g z-stroke d",
}

# Every character the panel draws in this font: its readouts, the split offset texts and the
# design captions shown before the first refresh.
PANEL_TEXTS = [
    "0123456789",
    " 7.074.00",
    "-123.456 Hz",
    "Cross Band!",
    "OFF",
    "2F.req.nA",
    "2F.req.nB",
    "Split +Status",
]


def outline(character):
    """The polygons that draw one character."""
    return [SEGMENTS[name] for name in CHARACTERS[character].split()]
