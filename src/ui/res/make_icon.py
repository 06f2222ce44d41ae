#!/usr/bin/env python3
"""Draws the program's icon and writes quarnel.ico (32x32 and 16x16, 32-bit).

The picture: a folded map sheet in sand colour on a dark teal tile, with a
red route and two markers for the two players. Run it again after a change:
    python3 make_icon.py quarnel.ico
"""
import struct
import sys


def draw(size):
    """Returns rows of (r, g, b, a), top row first, drawn on a 32-unit grid."""
    s = size / 32.0
    tile, tile_edge = (24, 74, 84), (12, 44, 52)
    sheet, fold = (236, 214, 160), (204, 178, 120)
    route, marker_a, marker_b = (196, 40, 36), (36, 92, 196), (216, 160, 24)

    def inside_round_rect(x, y, x0, y0, x1, y1, r):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    def near_segment(x, y, ax, ay, bx, by, width):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / float(dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= width * width

    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            x, y = (i + 0.5) / s, (j + 0.5) / s
            pixel = (0, 0, 0, 0)
            if inside_round_rect(x, y, 0.5, 0.5, 31.5, 31.5, 5):
                pixel = tile + (255,)
                if not inside_round_rect(x, y, 1.5, 1.5, 30.5, 30.5, 4):
                    pixel = tile_edge + (255,)
            if 5 <= x <= 27 and 7 <= y <= 25:
                panel = int((x - 5) // (22 / 3.0))
                pixel = (fold if panel == 1 else sheet) + (255,)
            if near_segment(x, y, 9, 21, 15, 12, 1.3) or near_segment(x, y, 15, 12, 23, 16, 1.3):
                pixel = route + (255,)
            if (x - 9) ** 2 + (y - 21) ** 2 <= 2.6 ** 2:
                pixel = marker_a + (255,)
            if (x - 23) ** 2 + (y - 16) ** 2 <= 2.6 ** 2:
                pixel = marker_b + (255,)
            row.append(pixel)
        rows.append(row)
    return rows


def dib(size):
    """A BITMAPINFOHEADER image: BGRA rows bottom-up, then the AND mask."""
    rows = draw(size)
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


def main(path):
    images = [(32, dib(32)), (16, dib(16))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "quarnel.ico")
