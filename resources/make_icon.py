#!/usr/bin/python3
"""Draws the program icon, a small transceiver with an LCD readout, as tarvex.png and tarvex.ico.

Only the Python standard library is needed. Each size is drawn from the shapes below, not
scaled down from a bigger picture, and the files come out byte-for-byte the same on every run.

    /usr/bin/python3 resources/make_icon.py [OUTPUT_DIR]
"""

import math
import pathlib
import struct
import sys
import zlib

import lcd_segments as lcd

CANVAS = 256  # the shapes are laid out on a 256 x 256 canvas, y pointing down
PNG_SIZE = 256
ICO_SIZES = (16, 24, 32, 48, 256)


class RoundedRect:
    def __init__(self, left, top, right, bottom, radius):
        self.centre = ((left + right) / 2, (top + bottom) / 2)
        self.half = ((right - left) / 2, (bottom - top) / 2)
        self.radius = radius
        self.bounds = (left, top, right, bottom)

    def distance(self, x, y):
        qx = abs(x - self.centre[0]) - self.half[0] + self.radius
        qy = abs(y - self.centre[1]) - self.half[1] + self.radius
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - self.radius


class Circle:
    def __init__(self, x, y, radius):
        self.x, self.y, self.radius = x, y, radius
        self.bounds = (x - radius, y - radius, x + radius, y + radius)

    def distance(self, x, y):
        return math.hypot(x - self.x, y - self.y) - self.radius


class Line:
    """A stroke of the given width between two points, with round ends."""

    def __init__(self, start, end, width):
        self.start, self.end, self.half_width = start, end, width / 2
        w = self.half_width
        self.bounds = (
            min(start[0], end[0]) - w,
            min(start[1], end[1]) - w,
            max(start[0], end[0]) + w,
            max(start[1], end[1]) + w,
        )

    def distance(self, x, y):
        (ax, ay), (bx, by) = self.start, self.end
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - self.half_width


class ConvexPolygon:
    def __init__(self, points):
        area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))
        sign = 1.0 if area > 0 else -1.0
        self.edges = []
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            length = math.hypot(x1 - x0, y1 - y0)
            self.edges.append((x0, y0, sign * (y1 - y0) / length, sign * (x0 - x1) / length))
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self.bounds = (min(xs), min(ys), max(xs), max(ys))

    def distance(self, x, y):
        # Exact inside and along the edges; slightly short near outer corners, which only
        # softens the anti-aliasing there.
        return max(nx * (x - x0) + ny * (y - y0) for x0, y0, nx, ny in self.edges)


def lcd_text(text, left, baseline, em):
    """The segment polygons of text in the panel font, em canvas units to the em."""
    scale = em / lcd.UNITS_PER_EM
    shapes = []
    for index, character in enumerate(text):
        origin = left + index * lcd.ADVANCE * scale
        for polygon in lcd.outline(character):
            points = [(origin + x * scale, baseline - y * scale) for x, y in polygon]
            shapes.append(ConvexPolygon(points))
    return shapes


def rgb(hex_colour):
    value = int(hex_colour, 16)
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


LIME = rgb("00FF00")
METAL = rgb("A7ADB3")

# Painted in order, each over the ones before.
PICTURE = [
    (Line((186, 60), (222, 18), 7), METAL),  # antenna
    (Circle(222, 18, 8), METAL),
    (RoundedRect(8, 52, 248, 220, 28), rgb("545B63")),  # cabinet and its front panel
    (RoundedRect(14, 58, 242, 214, 23), rgb("2C3136")),
    (RoundedRect(26, 74, 176, 152, 10), rgb("000000")),  # LCD
    *((shape, LIME) for shape in lcd_text("14.0", 36, 144, 80)),
    (Circle(211, 113, 27), METAL),  # tuning knob
    (Circle(211, 113, 20), rgb("7A8189")),
    (Circle(222, 102, 4.5), rgb("E8EAEC")),
    # four buttons under the LCD
    *((RoundedRect(26 + 40 * n, 166, 56 + 40 * n, 194, 6), rgb("6B737C")) for n in range(4)),
    (Circle(211, 180, 8), rgb("FF3030")),  # transmit lamp
]


def render(size):
    """The picture as size x size straight-alpha RGBA rows."""
    scale = size / CANVAS
    pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # premultiplied
    for shape, (red, green, blue) in PICTURE:
        left, top, right, bottom = (int(math.floor(v * scale)) for v in shape.bounds)
        for py in range(max(top - 1, 0), min(bottom + 2, size)):
            for px in range(max(left - 1, 0), min(right + 2, size)):
                # Signed distance in pixels to coverage: a one-pixel ramp across the edge.
                d = shape.distance((px + 0.5) / scale, (py + 0.5) / scale) * scale
                cover = min(max(0.5 - d, 0.0), 1.0)
                if cover:
                    pixel = pixels[py * size + px]
                    keep = 1.0 - cover
                    pixel[0] = red * cover + pixel[0] * keep
                    pixel[1] = green * cover + pixel[1] * keep
                    pixel[2] = blue * cover + pixel[2] * keep
                    pixel[3] = 255 * cover + pixel[3] * keep
    rows = []
    for y in range(size):
        row = bytearray()
        for r, g, b, a in pixels[y * size : (y + 1) * size]:
            unmultiply = 255 / a if a else 0.0
            row += bytes(round(min(c * unmultiply, 255)) for c in (r, g, b)) + bytes([round(a)])
        rows.append(bytes(row))
    return rows


def png(rows):
    def chunk(kind, data):
        checksum = zlib.crc32(kind + data)
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", checksum)

    size = len(rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    image = zlib.compress(b"".join(b"\0" + row for row in rows), 9)
    signature = b"\x89PNG\r\n\x1a\n"
    return signature + chunk(b"IHDR", header) + chunk(b"IDAT", image) + chunk(b"IEND", b"")


def ico(images):
    """An .ico container holding PNG images, as Windows Vista and later read them."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        side = size % 256  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return directory + entries + data


def main(argv):
    output = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent
    images = {size: png(render(size)) for size in sorted(set(ICO_SIZES) | {PNG_SIZE})}
    (output / "tarvex.png").write_bytes(images[PNG_SIZE])
    (output / "tarvex.ico").write_bytes(ico([(size, images[size]) for size in ICO_SIZES]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
