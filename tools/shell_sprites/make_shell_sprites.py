#!/usr/bin/env python3
"""Draws the interface sprites (panels, shadows, icons, grade badges) as PNG files.

Shapes are signed distance functions rendered with one pixel of analytic anti-aliasing, so the
sprites stay crisp when the UI scales them. Run from anywhere: writes to assets/sprites/shell/.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "sprites", "shell")


def write_png(path, w, h, pixels):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            r, g, b, a = pixels[y * w + x]
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---- distance functions (negative inside), coordinates in pixels, y down ----

def d_round_rect(px, py, cx, cy, hw, hh, r):
    qx = abs(px - cx) - (hw - r)
    qy = abs(py - cy) - (hh - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def d_circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def d_segment(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy)) - r


def d_polygon(px, py, pts):
    d = float("inf")
    inside = False
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        d = min(d, d_segment(px, py, ax, ay, bx, by, 0))
        if (ay > py) != (by > py) and px < (bx - ax) * (py - ay) / (by - ay) + ax:
            inside = not inside
    return -d if inside else d


def d_arc(px, py, cx, cy, r, a0, a1, w):
    """Stroke of width 2w along the circle from angle a0 to a1 (degrees, clockwise on screen)."""
    ang = math.degrees(math.atan2(py - cy, px - cx)) % 360
    span = (a1 - a0) % 360
    if (ang - a0) % 360 <= span:
        return abs(math.hypot(px - cx, py - cy) - r) - w
    ends = [(cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a))) for a in (a0, a1)]
    return min(math.hypot(px - ex, py - ey) for ex, ey in ends) - w


def union(*ds):
    return min(ds)


def subtract(a, b):
    return max(a, -b)


def cover(d):
    return max(0.0, min(1.0, 0.5 - d))


# ---- rendering ----

def blend(dst, src):
    sr, sg, sb, sa = src
    dr, dg, db, da = dst
    oa = sa + da * (1 - sa)
    if oa <= 0:
        return (0, 0, 0, 0)
    return ((sr * sa + dr * da * (1 - sa)) / oa, (sg * sa + dg * da * (1 - sa)) / oa,
            (sb * sa + db * da * (1 - sa)) / oa, oa)


def render(name, w, h, layers):
    """layers: list of (distance function, colour (r,g,b) 0..1, alpha) drawn in order."""
    px = []
    for y in range(h):
        for x in range(w):
            c = (0.0, 0.0, 0.0, 0.0)
            for fn, col, alpha in layers:
                a = cover(fn(x + 0.5, y + 0.5)) * alpha
                if a > 0:
                    c = blend(c, (col[0], col[1], col[2], a))
            px.append(tuple(int(round(max(0, min(1, v)) * 255)) for v in c))
    write_png(os.path.join(OUT, name), w, h, px)
    print("wrote", name)


def hexc(s):
    s = s.lstrip("#")
    return tuple(int(s[i:i + 2], 16) / 255 for i in (0, 2, 4))


WHITE = (1, 1, 1)
OUTLINE = hexc("3b2a1a")


def outlined(shape, fill, width=6):
    """A shape drawn white (or fill) over a dark outline of the given width."""
    return [(lambda x, y: shape(x, y) - width, OUTLINE, 1.0), (shape, fill, 1.0)]


def shadow(name, size, inset, radius):
    def alpha_at(x, y):
        d = d_round_rect(x, y, size / 2, size / 2, size / 2 - inset, size / 2 - inset, radius)
        t = max(0.0, min(1.0, (d + inset * 0.35) / inset))
        return (1 - t) ** 2 * 0.45
    px = []
    for y in range(size):
        for x in range(size):
            px.append((0, 0, 0, int(round(alpha_at(x + 0.5, y + 0.5) * 255))))
    write_png(os.path.join(OUT, name), size, size, px)
    print("wrote", name)


def star_points(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = ro if i % 2 == 0 else ri
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def main():
    os.makedirs(OUT, exist_ok=True)
    S = 128
    c = S / 2

    # Panels and shapes tinted by the images' colours.
    render("panel.png", S, S, [(lambda x, y: d_round_rect(x, y, c, c, c - 1, c - 1, 40), WHITE, 1)])
    render("pill.png", S, 64, [(lambda x, y: d_round_rect(x, y, c, 32, c - 1, 31, 31), WHITE, 1)])
    render("circle.png", S, S, [(lambda x, y: d_circle(x, y, c, c, c - 1), WHITE, 1)])
    shadow("shadow.png", 160, 28, 44)
    render("ring.png", S, S, [(lambda x, y: d_arc(x, y, c, c, 48, 0, 280, 9), WHITE, 1)])
    render("rule.png", S, 16, [(lambda x, y: d_round_rect(x, y, c, 8, c - 1, 6, 6), WHITE, 1)])

    # Icons, white, tinted in the scene.
    render("icon_pause.png", S, S, [(lambda x, y: union(d_round_rect(x, y, 44, c, 14, 40, 8),
                                                         d_round_rect(x, y, 84, c, 14, 40, 8)), WHITE, 1)])
    house = lambda x, y: subtract(union(d_polygon(x, y, [(c, 14), (116, 62), (12, 62)]) - 4,
                                        d_round_rect(x, y, c, 82, 38, 32, 6)),
                                  d_round_rect(x, y, c, 96, 12, 22, 5))
    render("icon_home.png", S, S, [(house, WHITE, 1)])
    render("icon_play.png", S, S, [(lambda x, y: d_polygon(x, y, [(40, 24), (104, c), (40, 104)]) - 6, WHITE, 1)])
    clock = lambda x, y: union(abs(d_circle(x, y, c, c, 46)) - 9, d_segment(x, y, c, c, c, 36, 7),
                               d_segment(x, y, c, c, 84, 76, 7))
    render("icon_clock.png", S, S, [(clock, WHITE, 1)])
    render("icon_star.png", S, S, [(lambda x, y: d_polygon(x, y, star_points(c, 68, 58, 25)) - 3, WHITE, 1)])
    shuffle = lambda x, y: union(
        d_segment(x, y, 18, 36, 48, 36, 7), d_segment(x, y, 48, 36, 82, 92, 7), d_segment(x, y, 82, 92, 96, 92, 7),
        d_polygon(x, y, [(94, 76), (116, 92), (94, 108)]) - 2,
        d_segment(x, y, 18, 92, 48, 92, 7), d_segment(x, y, 48, 92, 82, 36, 7), d_segment(x, y, 82, 36, 96, 36, 7),
        d_polygon(x, y, [(94, 20), (116, 36), (94, 52)]) - 2)
    render("icon_shuffle.png", S, S, [(shuffle, WHITE, 1)])
    branch = lambda x, y: union(d_segment(x, y, 10, 96, 118, 70, 9), d_segment(x, y, 62, 84, 84, 56, 6),
                                d_circle(x, y, 90, 46, 14), d_circle(x, y, 40, 74, 11),
                                d_segment(x, y, 100, 28, 100, 8, 5), d_segment(x, y, 90, 18, 110, 18, 5))
    render("icon_branch.png", S, S, [(branch, WHITE, 1)])
    lines = lambda x, y: union(*[union(d_circle(x, y, 22, yy, 9), d_segment(x, y, 44, yy, 110, yy, 8))
                                 for yy in (32, c, 96)])
    render("icon_list.png", S, S, [(lines, WHITE, 1)])
    trophy = lambda x, y: union(
        d_polygon(x, y, [(30, 16), (98, 16), (88, 62), (c, 76), (40, 62)]) - 4,
        abs(d_circle(x, y, 28, 36, 16)) - 6, abs(d_circle(x, y, 100, 36, 16)) - 6,
        d_segment(x, y, c, 76, c, 96, 8), d_round_rect(x, y, c, 106, 30, 10, 5))
    render("icon_trophy.png", S, S, [(trophy, WHITE, 1)])
    pad = lambda x, y: subtract(subtract(subtract(d_round_rect(x, y, c, c + 4, 58, 36, 30),
                                                  union(d_round_rect(x, y, 40, c + 4, 18, 5, 2),
                                                        d_round_rect(x, y, 40, c + 4, 5, 18, 2))),
                                         d_circle(x, y, 86, c - 4, 8)), d_circle(x, y, 98, c + 12, 8))
    render("icon_gamepad.png", S, S, [(pad, WHITE, 1)])
    render("icon_next.png", S, S, [(lambda x, y: union(d_segment(x, y, 44, 24, 88, c, 12),
                                                        d_segment(x, y, 88, c, 44, 104, 12)), WHITE, 1)])
    retry = lambda x, y: union(d_arc(x, y, c, c, 40, 300, 240, 9),
                               d_polygon(x, y, [(68, 12), (96, 34), (64, 48)]) - 2)
    render("icon_retry.png", S, S, [(retry, WHITE, 1)])
    render("icon_close.png", S, S, [(lambda x, y: union(d_segment(x, y, 32, 32, 96, 96, 12),
                                                         d_segment(x, y, 96, 32, 32, 96, 12)), WHITE, 1)])
    # A stopwatch (crown and button on top), so it never reads as the countdown's clock.
    stopwatch = lambda x, y: union(abs(d_circle(x, y, c, 72, 42)) - 8, d_segment(x, y, c, 72, c, 46, 7),
                                   d_round_rect(x, y, c, 16, 16, 7, 4), d_segment(x, y, c, 20, c, 30, 7),
                                   d_segment(x, y, 98, 34, 106, 26, 6))
    render("icon_stopwatch.png", S, S, [(stopwatch, WHITE, 1)])
    # A sliced frame: a rounded outline with a clear middle, for a highlight that leaves what it frames
    # untouched.
    render("frame.png", S, S, [(lambda x, y: abs(d_round_rect(x, y, c, c, c - 6, c - 6, 40)) - 5, WHITE, 1)])
    render("shine.png", 64, S, [(lambda x, y: d_polygon(x, y, [(20, 0), (44, 0), (44, S), (20, S)]), WHITE, 0.7),
                                 (lambda x, y: d_polygon(x, y, [(28, 0), (36, 0), (36, S), (28, S)]), WHITE, 0.9)])

    # Coloured art.
    gold, gold_dark = hexc("ffc531"), hexc("e09a12")
    render("coin.png", S, S, [(lambda x, y: d_circle(x, y, c, c, 58), gold_dark, 1),
                              (lambda x, y: d_circle(x, y, c, c - 3, 52), gold, 1),
                              (lambda x, y: abs(d_circle(x, y, c, c - 3, 36)) - 4, gold_dark, 1),
                              (lambda x, y: d_polygon(x, y, star_points(c, c - 2, 22, 10)), hexc("fff1b8"), 1)])

    # The tutorial's pointing hand: fingertip at the top left, drawn white over a dark outline.
    def hand(x, y):
        finger = d_segment(x, y, 30, 22, 30, 92, 15)
        palm = d_round_rect(x, y, 66, 118, 42, 38, 22)
        knuckles = union(d_segment(x, y, 58, 70, 58, 100, 13), d_segment(x, y, 84, 76, 84, 104, 13),
                         d_segment(x, y, 108, 84, 108, 108, 12))
        return union(finger, palm, knuckles)
    render("hand.png", S + 16, S + 48, outlined(hand, WHITE, 6))

    B = 256
    b2 = B / 2

    def rosette(x, y):
        ang = math.atan2(y - b2, x - b2)
        return math.hypot(x - b2, y - b2) - (104 + 8 * math.cos(ang * 16))

    def badge(name, outer, inner, ribbon):
        tails = lambda x, y: union(d_polygon(x, y, [(78, 150), (118, 170), (96, 250), (76, 226), (52, 236)]),
                                   d_polygon(x, y, [(178, 150), (138, 170), (160, 250), (180, 226), (204, 236)]))
        render(name, B, B, [(lambda x, y: tails(x, y) - 5, OUTLINE, 1), (tails, ribbon, 1),
                            (lambda x, y: rosette(x, y) - 6, OUTLINE, 1), (rosette, outer, 1),
                            (lambda x, y: d_circle(x, y, b2, b2, 82), inner, 1),
                            (lambda x, y: abs(d_circle(x, y, b2, b2, 82)) - 3, WHITE, 0.6)])

    badge("grade_a_bg.png", gold, hexc("ff9f1c"), hexc("e4572e"))
    badge("grade_b_bg.png", hexc("9fd3f5"), hexc("3a8dde"), hexc("2e5eaa"))

    def letter_a(x, y):
        outer = d_polygon(x, y, [(50, 12), (78, 12), (118, 114), (88, 114), (81, 94), (47, 94), (40, 114),
                                 (10, 114)]) - 2
        return subtract(outer, d_polygon(x, y, [(64, 42), (74, 70), (54, 70)]) + 1)

    def letter_b(x, y):
        return union(d_segment(x, y, 42, 18, 42, 110, 13),
                     d_segment(x, y, 42, 18, 64, 18, 12), d_segment(x, y, 42, 62, 68, 62, 12),
                     d_segment(x, y, 42, 110, 68, 110, 12),
                     d_arc(x, y, 64, 40, 22, 270, 90, 12), d_arc(x, y, 68, 86, 24, 270, 90, 12))

    render("grade_letter_a.png", S, S, outlined(letter_a, WHITE, 7))
    render("grade_letter_b.png", S, S, outlined(letter_b, WHITE, 7))
    plus = lambda x, y: union(d_segment(x, y, 32, 12, 32, 52, 9), d_segment(x, y, 12, 32, 52, 32, 9))
    render("grade_plus_a.png", 64, 64, [(lambda x, y: plus(x, y) - 6, hexc("b8560f"), 1), (plus, WHITE, 1)])
    render("grade_plus_b.png", 64, 64, [(lambda x, y: plus(x, y) - 6, hexc("1f4a8a"), 1), (plus, WHITE, 1)])


if __name__ == "__main__":
    main()
