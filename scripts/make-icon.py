#!/usr/bin/env python3
"""Draws the program's icon, MAINICON: one seven-segment digit on a dark panel.

The segments a, b and c are lit (the digit 7 that the window's first example line shows),
the others and the decimal point are dark, as on a real display. Every size is the same drawing,
anti-aliased by supersampling and reduced to a 16-colour palette, and dispcode.svg is that
drawing as vectors for icon themes' scalable folder. Standard library only.

    python3 scripts/make-icon.py [output-folder]    # default: app/icons
"""

import os
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
SUPERSAMPLE = 4

# Drawing in units of the 32-pixel grid.
LEFT, RIGHT = 8.0, 20.5  # centres of the vertical bars
TOP, MIDDLE, BOTTOM = 5.5, 16.0, 26.5  # centres of the horizontal bars
HALF = 1.7  # half the thickness of a bar
GAP = 0.55  # between the tips of neighbouring bars
SLANT = 0.12  # x shift per unit of height, as most displays lean their digits
POINT = (25.2, 26.5, 1.75)  # centre x, centre y, radius of the decimal point
LIT = set("abc")

TRANSPARENT = (0, 0, 0, 0)
PANEL = (28, 26, 30, 255)
RIM = (96, 92, 100, 255)
DARK = (78, 20, 18, 255)
BRIGHT = (255, 42, 28, 255)


def lean(x, y):
    return x + (MIDDLE - y) * SLANT, y


def horizontal(y):
    x0, x1 = LEFT + GAP, RIGHT - GAP
    return [lean(*p) for p in ((x0, y), (x0 + HALF, y - HALF), (x1 - HALF, y - HALF), (x1, y),
                               (x1 - HALF, y + HALF), (x0 + HALF, y + HALF))]


def vertical(x, y0, y1):
    y0, y1 = y0 + GAP, y1 - GAP
    return [lean(*p) for p in ((x, y0), (x + HALF, y0 + HALF), (x + HALF, y1 - HALF), (x, y1),
                               (x - HALF, y1 - HALF), (x - HALF, y0 + HALF))]


SEGMENTS = {
    "a": horizontal(TOP),
    "b": vertical(RIGHT, TOP, MIDDLE),
    "c": vertical(RIGHT, MIDDLE, BOTTOM),
    "d": horizontal(BOTTOM),
    "e": vertical(LEFT, MIDDLE, BOTTOM),
    "f": vertical(LEFT, TOP, MIDDLE),
    "g": horizontal(MIDDLE),
}


def inside_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def inside_rounded(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour_at(x, y):
    """The colour of the drawing at a point of the 32-unit grid."""
    if not inside_rounded(x, y, 0.5, 0.5, 31.5, 31.5, 5.0):
        return TRANSPARENT
    if not inside_rounded(x, y, 1.6, 1.6, 30.4, 30.4, 4.0):
        return RIM
    for letter, points in SEGMENTS.items():
        if inside_polygon(x, y, points):
            return BRIGHT if letter in LIT else DARK
    px, py, pr = POINT
    if (x - px) ** 2 + (y - py) ** 2 <= pr * pr:
        return DARK
    return PANEL


def mix(a, b, t):
    return tuple(round(a[i] * (1 - t) + b[i] * t) for i in range(4))


# Sixteen colours: the five of the drawing and the blends its edges need.
PALETTE = [
    TRANSPARENT, PANEL, RIM, DARK, BRIGHT,
    mix(PANEL, BRIGHT, 0.25), mix(PANEL, BRIGHT, 0.5), mix(PANEL, BRIGHT, 0.75),
    mix(PANEL, DARK, 0.5), mix(PANEL, RIM, 0.5), mix(TRANSPARENT, RIM, 0.5),
    mix(TRANSPARENT, RIM, 0.25), mix(TRANSPARENT, RIM, 0.75), mix(DARK, BRIGHT, 0.5),
    mix(PANEL, DARK, 0.25), mix(PANEL, DARK, 0.75),
]
assert len(PALETTE) == 16


def nearest(rgba):
    def distance(p):
        # Compare premultiplied, so that all transparent colours are one.
        a1, a2 = rgba[3] / 255, p[3] / 255
        return sum((rgba[i] * a1 - p[i] * a2) ** 2 for i in range(3)) + (rgba[3] - p[3]) ** 2
    return min(range(len(PALETTE)), key=lambda i: distance(PALETTE[i]))


def render(size):
    rows = []
    step = 32.0 / size / SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            total = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = (px * SUPERSAMPLE + sx + 0.5) * step
                    y = (py * SUPERSAMPLE + sy + 0.5) * step
                    c = colour_at(x, y)
                    a = c[3] / 255
                    for i in range(3):
                        total[i] += c[i] * a
                    total[3] += c[3]
            n = SUPERSAMPLE * SUPERSAMPLE
            alpha = total[3] / n
            if alpha > 0:
                rgb = [total[i] / n / (alpha / 255) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row.append(nearest((*rgb, alpha)))
        rows.append(row)
    return rows


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png(rows):
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        padded = row + [0] * (len(row) % 2)
        raw.extend((padded[i] << 4) | padded[i + 1] for i in range(0, len(padded), 2))
    header = struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0)  # 4-bit palette
    plte = bytes(v for c in PALETTE for v in c[:3])
    trns = bytes(c[3] for c in PALETTE)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", plte)
            + chunk(b"tRNS", trns) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def svg_colour(c):
    return "#%02x%02x%02x" % c[:3]


def svg_polygon(points, colour):
    return '<polygon points="%s" fill="%s" stroke="none"/>' % (
        " ".join("%.3f,%.3f" % p for p in points), svg_colour(colour))


def svg_rounded(x0, y0, x1, y1, r, colour):
    return '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="none"/>' % (
        x0, y0, x1 - x0, y1 - y0, r, svg_colour(colour))


def svg():
    """The drawing of colour_at as shapes painted in the same order of precedence."""
    px, py, pr = POINT
    shapes = [
        svg_rounded(0.5, 0.5, 31.5, 31.5, 5.0, RIM),
        svg_rounded(1.6, 1.6, 30.4, 30.4, 4.0, PANEL),
        '<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="none"/>' % (px, py, pr, svg_colour(DARK)),
    ]
    # Later shapes paint over earlier ones, the reverse of colour_at's precedence: the bars
    # over the point (the bars themselves never overlap).
    for letter, points in SEGMENTS.items():
        shapes.append(svg_polygon(points, BRIGHT if letter in LIT else DARK))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32">\n'
            + "".join("  %s\n" % shape for shape in shapes) + "</svg>\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "app", "icons")
    os.makedirs(folder, exist_ok=True)
    for size in SIZES:
        path = os.path.join(folder, "dispcode-%d.png" % size)
        with open(path, "wb") as out:
            out.write(png(render(size)))
        print(os.path.relpath(path))
    path = os.path.join(folder, "dispcode.svg")
    with open(path, "w", encoding="utf-8") as out:
        out.write(svg())
    print(os.path.relpath(path))


if __name__ == "__main__":
    main()
