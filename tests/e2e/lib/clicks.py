#!/usr/bin/env python3
"""Where a player clicks, in screen pixels of the game (origin top left), from a headless state dump.

  clicks.py moves DUMP MOVES   one "x y" line per tapObject step of a planned MOVES file (plan.py solve),
                               following each picked bird to the slot it flies to
  clicks.py button DUMP PATH   the centre of a UI button
  clicks.py window X Y WW WH GW GH   a game pixel to a point of a WWxWH window that shows the GWxGH game
                               scaled to fit between bars

The camera's projection and the transforms are worked out from the dump as the game does it.
"""
import json
import math
import sys

import plan

BIRD_AIM = (0.0, 1.1, 0.0)  # above a bird's feet, where its body is
BRANCH_AIM = (1.0, 0.2, 0.0)  # near the trunk end of a branch


def quat_euler(e):
    """Unity's order: Z, then X, then Y."""
    def axis(a, deg):
        h = math.radians(deg) / 2
        v = [0.0, 0.0, 0.0]
        v[a] = math.sin(h)
        return (math.cos(h), v[0], v[1], v[2])
    return qmul(qmul(axis(1, e[1]), axis(0, e[0])), axis(2, e[2]))


def qmul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz, aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx, aw * bz + ax * by - ay * bx + az * bw)


def rotate(q, v):
    w, x, y, z = q
    p = qmul(qmul(q, (0.0, v[0], v[1], v[2])), (w, -x, -y, -z))
    return p[1:]


class Scene:
    def __init__(self, dump):
        with open(dump) as f:
            d = json.load(f)
        self.size = d["screen"]
        self.objects = {o["path"]: o for o in d["objects"]}
        self.objects.update({"@%d" % o["id"]: o for o in d["objects"]})
        self.raw = d["objects"]

    def rotation(self, path):
        q = (1.0, 0.0, 0.0, 0.0)
        parts = path.split("/")
        for i in range(1, len(parts) + 1):
            o = self.objects.get("/".join(parts[:i]))
            t = o["components"].get("Transform") if o else None
            if t:
                q = qmul(q, quat_euler(t["localRotation"]))
        return q

    def point(self, ref, local):
        o = self.objects[ref]
        off = rotate(self.rotation(o["path"]), local)
        return [o["position"][i] + off[i] for i in range(3)]

    def to_screen(self, world):
        cam = next(o for o in self.raw if o.get("tag") == "MainCamera")
        fov = cam["components"]["Camera"]["fieldOfView"]
        q = self.rotation(cam["path"])
        w, x, y, z = q
        d = [world[i] - cam["position"][i] for i in range(3)]
        c = rotate((w, -x, -y, -z), d)
        width, height = self.size
        t = math.tan(math.radians(fov) / 2)
        sx = (1 + c[0] / (c[2] * t * width / height)) / 2 * width
        sy = (1 + c[1] / (c[2] * t)) / 2 * height
        return sx, height - sy


def moves(dump, moves_file):
    scene = Scene(dump)
    sim = plan.Sim(scene.raw)
    with open(moves_file) as f:
        steps = [s["tapObject"] for s in json.load(f) if "tapObject" in s]
    out = []
    for bird, branch in zip(steps[::2], steps[1::2]):
        a = next(i for i, row in enumerate(sim.birds) if bird in row)
        slot = sim.branches[a][1][sim.birds[a].index(bird)]
        out.append(scene.to_screen(scene.point(slot, BIRD_AIM)))
        out.append(scene.to_screen(scene.point(branch, BRANCH_AIM)))
        b = next(i for i, (p, _, _) in enumerate(sim.branches) if p == branch)
        sim.move(a, b)
    for x, y in out:
        print("%.1f %.1f" % (x, y))


def button(dump, path):
    scene = Scene(dump)
    o = scene.objects[path]
    r = o["components"]["RectTransform"]
    # Canvases scale their reference 1080-wide layout to the screen's width (tall screens).
    scale = scene.size[0] / 1080.0
    x = o["position"][0] + (0.5 - r["pivot"][0]) * r["sizeDelta"][0] * scale
    y = o["position"][1] + (0.5 - r["pivot"][1]) * r["sizeDelta"][1] * scale
    print("%.1f %.1f" % (x, scene.size[1] - y))


def window(x, y, ww, wh, gw, gh):
    s = min(ww / gw, wh / gh)
    vw, vh = max(1, int(gw * s + 0.5)), max(1, int(gh * s + 0.5))
    vx, vy = (ww - vw) // 2, (wh - vh) // 2
    print("%d %d" % (round(vx + x * vw / gw), round(vy + y * vh / gh)))


if __name__ == "__main__":
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode == "moves" and len(sys.argv) == 4:
        moves(sys.argv[2], sys.argv[3])
    elif mode == "button" and len(sys.argv) == 4:
        button(sys.argv[2], sys.argv[3])
    elif mode == "window" and len(sys.argv) == 8:
        window(*[float(a) for a in sys.argv[2:]])
    else:
        sys.exit(__doc__)
