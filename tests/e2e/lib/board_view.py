#!/usr/bin/env python3
"""Checks of a state dump of a running level, as the player sees it.

  board_view.py bars DUMP BAR...   exactly the named bottom bars are shown, every shown bar stays below
                                   the wood of every shown branch, and shown bars share one rectangle
  board_view.py landed DUMP        every landed bird stands on its slot (slot position less birdYOffset)

The main camera looks along -Z; a world height is projected to screen pixels from the bottom edge.
"""
import json
import math
import sys


def load(path):
    d = json.load(open(path))
    return d, {o["path"]: o for o in d["objects"]}


def bars(path, wanted):
    d, objs = load(path)
    height = d["screen"][1]
    cam = next(o for o in d["objects"] if o.get("tag") == "MainCamera")
    cy, cz = cam["position"][1], cam["position"][2]
    k = 1 / math.tan(math.radians(cam["components"]["Camera"]["fieldOfView"] / 2)) * height / 2
    scale = objs["GameCanvas"]["components"]["RectTransform"]["localScale"][1]
    shown = {}
    for name in ("BottomBar", "IPadBottomBar"):
        o = objs["GameCanvas/" + name]
        if o["activeInHierarchy"]:
            rt = o["components"]["RectTransform"]
            shown[name] = (o["position"][1], o["position"][1] + rt["sizeDelta"][1] * scale, rt["sizeDelta"][0])
    if sorted(shown) != sorted(wanted):
        sys.exit("%s: bars shown %s, expected %s" % (path, sorted(shown), sorted(wanted)))
    if len(set(shown.values())) > 1:
        sys.exit("%s: the shown bars differ in place or size: %s" % (path, shown))
    top = max((t for _, t, _ in shown.values()), default=0)
    lowest = None
    for p, o in objs.items():
        if "Branch" in o["components"] and o["activeInHierarchy"]:
            c = o["components"]["MeshCollider"]
            y = o["position"][1] + c["center"][1] - c["size"][1] / 2
            wood = height / 2 + (y - cy) / (cz - o["position"][2]) * k
            if lowest is None or wood < lowest[0]:
                lowest = (wood, p)
    if lowest[0] <= top:
        sys.exit("%s: the wood of %s begins at %.0f px, under a bar reaching %.0f px" % (path, lowest[1], lowest[0], top))
    print("%s: bars %s up to %.0f px, lowest wood %s at %.0f px" % (path, sorted(shown), top, lowest[1], lowest[0]))


def landed(path):
    _, objs = load(path)
    count = 0
    for o in objs.values():
        bird = o["components"].get("Bird")
        if not bird or bird["_activeState"] != "touchDown" or not bird["activeSlot"]:
            continue
        slot = objs[bird["activeSlot"]["path"]]["position"]
        want = (slot[0], slot[1] - bird["birdYOffset"], slot[2])
        off = math.dist(o["position"], want)
        if off >= 0.1:
            sys.exit("%s: %s stands %.2f from its slot %s" % (path, o["path"], off, bird["activeSlot"]["path"]))
        count += 1
    if count == 0:
        sys.exit(path + ": no landed bird")
    print("%s: %d landed birds on their slots" % (path, count))


if __name__ == "__main__":
    if sys.argv[1] == "bars":
        bars(sys.argv[2], sys.argv[3:])
    else:
        landed(sys.argv[2])
