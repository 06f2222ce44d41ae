#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program's icon and writes quarnel.ico.

The picture: a folded map sheet in sand colour on a dark teal tile, with a
red route and two markers for the two players. It is drawn once, on a grid
of 32 units, and rendered at every size Windows asks for: 16, 20, 24 and 32
for lists and title bars at 100% to 200%, 40, 48 and 64 for the taskbar,
Alt+Tab and Explorer's views, and 256 for Explorer's large views. Each size is
rendered, not scaled from another: straight edges fall on whole pixels, and
the route and the markers are anti-aliased, so every size stays sharp. The
256-pixel image is stored PNG-compressed, as Windows Vista and later accept;
the others as 32-bit bitmaps with an alpha channel. Run it again after a
change to the drawing:
    python3 make_icon.py quarnel.ico
"""
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
PNG_FROM = 256  # sizes from here on are stored as PNG

TILE, TILE_EDGE = (24, 74, 84), (12, 44, 52)
SHEET, FOLD = (236, 214, 160), (204, 178, 120)
ROUTE, MARKER_A, MARKER_B = (196, 40, 36), (36, 92, 196), (216, 160, 24)


def snap(units, s):
    """A grid coordinate on the nearest pixel edge."""
    return int(units * s + 0.5)


def draw(size):
    """Returns rows of (r, g, b, a), top row first."""
    s = size / 32.0
    # The tile fills the image; its corners are rounded and its rim is at
    # least one pixel wide.
    radius = 5 * s
    rim = max(1, snap(1, s))
    # The sheet and its three panels, on whole pixels.
    left, right, top, bottom = snap(5, s), snap(27, s), snap(7, s), snap(25, s)
    fold_left = left + int((right - left) / 3.0 + 0.5)
    fold_right = left + int(2 * (right - left) / 3.0 + 0.5)
    # The route keeps a width of at least a pixel and the markers a radius of
    # at least one and a half, or they would fade at 16 pixels.
    route_width = max(1.3 * s, 0.6)
    marker_radius = max(2.6 * s, 1.5)
    route = [(9 * s, 21 * s), (15 * s, 12 * s), (23 * s, 16 * s)]
    marker_a, marker_b = (9 * s, 21 * s), (23 * s, 16 * s)

    def in_round_rect(x, y, x0, y0, x1, y1, r):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    def near_segment(x, y, a, b, width):
        (ax, ay), (bx, by) = a, b
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / float(dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= width * width

    def in_circle(x, y, centre, r):
        return (x - centre[0]) ** 2 + (y - centre[1]) ** 2 <= r * r

    def colour_at(x, y):
        """The drawing at a point, in pixel units; None outside the tile."""
        if not in_round_rect(x, y, 0, 0, size, size, radius):
            return None
        colour = TILE if in_round_rect(x, y, rim, rim, size - rim, size - rim, max(radius - rim, 0)) else TILE_EDGE
        if left <= x < right and top <= y < bottom:
            colour = FOLD if fold_left <= x < fold_right else SHEET
        if near_segment(x, y, route[0], route[1], route_width) or near_segment(x, y, route[1], route[2], route_width):
            colour = ROUTE
        if in_circle(x, y, marker_a, marker_radius):
            colour = MARKER_A
        if in_circle(x, y, marker_b, marker_radius):
            colour = MARKER_B
        return colour

    # Each pixel is the mean of n x n samples spread over it.
    n = 8 if size <= 64 else 4
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            r = g = b = covered = 0
            for sj in range(n):
                for si in range(n):
                    c = colour_at(i + (si + 0.5) / n, j + (sj + 0.5) / n)
                    if c is not None:
                        r, g, b, covered = r + c[0], g + c[1], b + c[2], covered + 1
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / covered), round(g / covered), round(b / covered),
                            round(255 * covered / (n * n))))
        rows.append(row)
    return rows


def dib(rows):
    """A BITMAPINFOHEADER image: BGRA rows bottom-up, then the AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for i, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bytes(bits)
    return header + pixels + mask


def png(rows):
    """An 8-bit RGBA PNG, each row unfiltered."""
    size = len(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main(path):
    images = []
    for size in SIZES:
        rows = draw(size)
        images.append((size, png(rows) if size >= PNG_FROM else dib(rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        # A width or height of 256 is written as 0.
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "quarnel.ico")
