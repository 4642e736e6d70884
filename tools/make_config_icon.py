#!/usr/bin/env python3
"""Draws the configuration program's icon: a blue disk with a white circular arrow and a green dot,
32x32 and 16x16 in 32-bit colour. The result is committed.

Usage: tools/make_config_icon.py [OUTPUT_FILE]   (default config/corvset.ico)
"""
import math
import os
import struct
import sys


def inside(p, a, b, c):
    def cross(o, u, v):
        return (u[0] - o[0]) * (v[1] - o[1]) - (u[1] - o[1]) * (v[0] - o[0])
    d1, d2, d3 = cross(a, b, p), cross(b, c, p), cross(c, a, p)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))


def pixel(x, y, size):
    s = size / 32.0
    cx = cy = size / 2.0
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    r = math.hypot(dx, dy)
    if r > 15.5 * s:
        return (0, 0, 0, 0)
    colour = (40, 90, 170, 255)
    if r > 14.3 * s:
        colour = (20, 50, 110, 255)
    angle = math.degrees(math.atan2(-dy, dx)) % 360
    # The arc of the arrow, open at the upper right, with its head there.
    if 7.0 * s <= r <= 10.5 * s and not (20 <= angle <= 80):
        colour = (255, 255, 255, 255)
    # The arrow head: a triangle on the ring at the end of the arc, pointing along it.
    def at(angle_deg, radius):
        a = math.radians(angle_deg)
        return cx + radius * s * math.cos(a), cy - radius * s * math.sin(a)
    if inside((x + 0.5, y + 0.5), at(20, 4.8), at(20, 12.7), at(52, 8.75)):
        colour = (255, 255, 255, 255)
    if r < 3.2 * s:
        colour = (70, 200, 90, 255)
    return colour


def image(size):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        rows.append(b"".join(struct.pack("BBBB", b, g, r, a) for (r, g, b, a) in (pixel(x, y, size) for x in range(size))))
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def main():
    sizes = [32, 16]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    default = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "config", "corvset.ico")
    with open(sys.argv[1] if len(sys.argv) > 1 else default, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main()
