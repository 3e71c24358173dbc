#!/usr/bin/env python3
"""Draws the white UI sprites (tinted by Image colours): rounded panel and button shapes for 9-slicing,
a soft shadow to lay under panels, and a circle. Run it from anywhere; it writes next to itself."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(name, w, h, alpha):
    rows = b"".join(b"\0" + bytes(v for a in alpha[y * w:(y + 1) * w] for v in (255, 255, 255, a)) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(png)


def rounded_rect_distance(x, y, w, h, r):
    """Signed distance from the pixel centre to a rounded rectangle filling w x h (negative inside)."""
    px, py = x + 0.5 - w / 2, y + 0.5 - h / 2
    qx, qy = abs(px) - (w / 2 - r), abs(py) - (h / 2 - r)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def coverage(d):
    return max(0.0, min(1.0, 0.5 - d))


def rounded(name, size, radius):
    a = [int(round(255 * coverage(rounded_rect_distance(x, y, size, size, radius)))) for y in range(size) for x in range(size)]
    write_png(name, size, size, a)


def shadow(name, size, radius, blur):
    inner = size - 2 * blur
    a = []
    for y in range(size):
        for x in range(size):
            d = rounded_rect_distance(x - blur, y - blur, inner, inner, radius)
            t = max(0.0, min(1.0, 0.5 - d / blur))  # fades over `blur` pixels outside the edge
            a.append(int(round(255 * 0.45 * t * t * (3 - 2 * t))))
    write_png(name, size, size, a)


def circle(name, size):
    c = size / 2
    a = [int(round(255 * coverage(math.hypot(x + 0.5 - c, y + 0.5 - c) - c + 1))) for y in range(size) for x in range(size)]
    write_png(name, size, size, a)


if __name__ == "__main__":
    rounded("rounded_panel.png", 96, 32)   # 9-slice border 40
    rounded("rounded_button.png", 64, 24)  # 9-slice border 28
    shadow("panel_shadow.png", 128, 32, 16)  # 9-slice border 56
    circle("circle.png", 128)
