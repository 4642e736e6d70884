#!/usr/bin/env python3
"""Draws the monitor's three mode icons and writes them as .ico files (16 colours, with a mask).

  100 active.ico  green disc with a white tick       32x32 and 16x16
  101 stop.ico    red octagon with a white bar       16x16
  102 record.ico  amber sheet with dark lines        16x16

The dominant colours differ clearly so that the mode can be told at a glance (and by a screenshot).
Usage: tools/make_icons.py [OUTPUT_FOLDER]   (default monitor/shell/icons)
"""
import math
import os
import struct
import sys

# The 16-entry palette shared by the three icons, as (r, g, b).
PALETTE = [
    (0, 0, 0),        # 0 transparent pixels (masked) and black
    (255, 255, 255),  # 1 white
    (0, 176, 64),     # 2 green
    (0, 96, 32),      # 3 dark green
    (220, 32, 32),    # 4 red
    (128, 0, 0),      # 5 dark red
    (255, 176, 0),    # 6 amber
    (150, 80, 0),     # 7 dark amber
] + [(0, 0, 0)] * 8
TRANSPARENT = None


def _seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def active(x, y):
    r = math.hypot(x - 0.5, y - 0.5)
    if r > 0.48:
        return TRANSPARENT
    tick = min(_seg_dist(x, y, 0.26, 0.50, 0.43, 0.68), _seg_dist(x, y, 0.43, 0.68, 0.75, 0.32))
    if tick <= 0.085:
        return 1
    return 3 if r > 0.40 else 2


def stop(x, y):
    u, v = abs(x - 0.5), abs(y - 0.5)
    outer = max(u, v, (u + v) / math.sqrt(2))
    if outer > 0.48:
        return TRANSPARENT
    if v <= 0.09 and u <= 0.28:
        return 1
    return 5 if outer > 0.40 else 4


def record(x, y):
    u, v = abs(x - 0.5), abs(y - 0.5)
    if u > 0.42 or v > 0.48 or (u > 0.30 and v > 0.36 and math.hypot(u - 0.30, v - 0.36) > 0.12):
        return TRANSPARENT
    if u > 0.34 or v > 0.41:
        return 7
    if u <= 0.24 and any(abs(y - line) <= 0.045 for line in (0.28, 0.47, 0.66)):
        return 7
    return 6


def render(shape, size):
    """Rows top to bottom of palette indices or TRANSPARENT, sampled at pixel centres."""
    return [[shape((col + 0.5) / size, (row + 0.5) / size) for col in range(size)] for row in range(size)]


def image_bytes(pixels):
    size = len(pixels)
    xor_row = ((size * 4 + 31) // 32) * 4
    and_row = ((size + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, (xor_row + and_row) * size, 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):  # bottom-up
        line = bytearray(xor_row)
        bits = bytearray(and_row)
        for col, p in enumerate(row):
            index = 0 if p is TRANSPARENT else p
            line[col // 2] |= index << (4 if col % 2 == 0 else 0)
            if p is TRANSPARENT:
                bits[col // 8] |= 0x80 >> (col % 8)
        xor += line
        mask += bits
    return header + palette + bytes(xor) + bytes(mask)


def ico(images):
    count = len(images)
    out = struct.pack("<HHH", 0, 1, count)
    offset = 6 + 16 * count
    blobs = []
    for pixels in images:
        data = image_bytes(pixels)
        size = len(pixels)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
        blobs.append(data)
    return out + b"".join(blobs)


ICONS = [
    ("active.ico", active, (32, 16)),
    ("stop.ico", stop, (16,)),
    ("record.ico", record, (16,)),
]


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "monitor", "shell", "icons")
    os.makedirs(folder, exist_ok=True)
    for name, shape, sizes in ICONS:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(ico([render(shape, s) for s in sizes]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
