#!/usr/bin/env python3
"""Draws the flag sprites under assets/sprites/flags/ (60x40 RGBA PNGs, simplified designs).

Run from anywhere: python3 tools/flags/make_flags.py. Needs only the standard library.
"""
import math
import os
import struct
import zlib

W, H = 60, 40
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "sprites", "flags")

RED = (206, 17, 38)
WHITE = (255, 255, 255)
BLUE = (0, 56, 168)
NAVY = (0, 40, 104)
GREEN = (0, 140, 69)
YELLOW = (255, 205, 0)
BLACK = (20, 20, 20)
ORANGE = (255, 136, 62)


def png(pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in (*px, 255)) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def horizontal(*colours):
    return lambda x, y: colours[min(len(colours) - 1, y * len(colours) // H)]


def vertical(*colours):
    return lambda x, y: colours[min(len(colours) - 1, x * len(colours) // W)]


def disc(base, colour, cx, cy, r, hole=None):
    def f(x, y):
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        if hole and math.hypot(x + 0.5 - hole[0], y + 0.5 - hole[1]) < hole[2]:
            return base
        return colour if d < r else base
    return f


def nordic(base, cross):
    return lambda x, y: cross if (17 <= x < 25 or 16 <= y < 24) else base


def us(x, y):
    if x < 26 and y < 22:
        return NAVY if (x + y) % 5 else WHITE
    return RED if (y * 13 // H) % 2 == 0 else WHITE


def gb(x, y):
    if 26 <= x < 34 or 16 <= y < 24:
        return RED
    if 23 <= x < 37 or 13 <= y < 27:
        return WHITE
    d1 = abs(x * H / W - y)
    d2 = abs((W - 1 - x) * H / W - y)
    if min(d1, d2) < 2:
        return RED
    if min(d1, d2) < 4:
        return WHITE
    return NAVY


def kr(x, y):
    d = math.hypot(x + 0.5 - 30, y + 0.5 - 20)
    if d < 10:
        return RED if y < 20 else BLUE
    return WHITE


def cn(x, y):
    if math.hypot(x + 0.5 - 10, y + 0.5 - 10) < 5:
        return YELLOW
    return RED


def tw(x, y):
    if x < 30 and y < 20:
        return WHITE if math.hypot(x + 0.5 - 15, y + 0.5 - 10) < 5 else NAVY
    return RED


def sa(x, y):
    return WHITE if 12 <= x < 48 and 18 <= y < 21 else GREEN


def pt(x, y):
    if math.hypot(x + 0.5 - 24, y + 0.5 - 20) < 7:
        return YELLOW
    return GREEN if x < 24 else RED


FLAGS = {
    "US": us,
    "GB": gb,
    "FR": vertical(BLUE, WHITE, RED),
    "IT": vertical(GREEN, WHITE, RED),
    "DE": horizontal(BLACK, RED, YELLOW),
    "RU": horizontal(WHITE, BLUE, RED),
    "NL": horizontal(RED, WHITE, BLUE),
    "PL": horizontal(WHITE, RED),
    "ES": lambda x, y: YELLOW if 10 <= y < 30 else RED,
    "PT": pt,
    "TR": disc(RED, WHITE, 22, 20, 10, hole=(25, 20, 8)),
    "JP": disc(WHITE, RED, 30, 20, 12),
    "KR": kr,
    "CN": cn,
    "TW": tw,
    "SA": sa,
    "SE": nordic(BLUE, YELLOW),
    "IN": lambda x, y: horizontal(ORANGE, WHITE, GREEN)(x, y) if math.hypot(x + 0.5 - 30, y + 0.5 - 20) >= 5 else NAVY,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for code, paint in FLAGS.items():
        pixels = [[paint(x, y) for x in range(W)] for y in range(H)]
        with open(os.path.join(OUT, code + ".png"), "wb") as f:
            f.write(png(pixels))


if __name__ == "__main__":
    main()
