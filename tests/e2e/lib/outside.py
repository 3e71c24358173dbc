#!/usr/bin/env python3
"""Taps for the headless driver that pick front birds and send them to other branches, keeping only the
taps that miss every button of a popup, so that behind the popup no tap presses one of its buttons.

  outside.py DUMP POPUP_PATH   prints a JSON array of driver steps (tapObject on birds and branches)

The dump shows the popup; each aim point is projected with the main camera (looking along -Z) and kept
when it lies at least MARGIN pixels outside the rectangle of each button under the popup.
"""
import json
import math
import sys

MARGIN = 20


def main(dump, popup_path):
    d = json.load(open(dump))
    width, height = d["screen"]
    objs = {o["path"]: o for o in d["objects"]}
    ids = {o["id"]: o for o in d["objects"]}
    cam = next(o for o in d["objects"] if o.get("tag") == "MainCamera")
    cx, cy, cz = cam["position"]
    k = 1 / math.tan(math.radians(cam["components"]["Camera"]["fieldOfView"] / 2)) * height / 2

    def screen(p):
        depth = cz - p[2]
        return width / 2 - (p[0] - cx) / depth * k, height / 2 + (p[1] - cy) / depth * k

    scale = objs["GameCanvas"]["components"]["RectTransform"]["localScale"][1]
    buttons = []
    for p, o in objs.items():
        rt = o["components"].get("RectTransform")
        if p.startswith(popup_path + "/") and "Button" in o["components"] and o["activeInHierarchy"]:
            w, h = (v * scale for v in rt["sizeDelta"])
            x0, y0 = o["position"][0] - rt["pivot"][0] * w, o["position"][1] - rt["pivot"][1] * h
            buttons.append((x0 - MARGIN, y0 - MARGIN, x0 + w + MARGIN, y0 + h + MARGIN))

    def clear(p):
        x, y = screen(p)
        on_button = any(x0 <= x <= x1 and y0 <= y <= y1 for x0, y0, x1, y1 in buttons)
        return not on_button and 0 <= x < width and 0 <= y < height

    branches = []
    for o in d["objects"]:
        br = o["components"].get("Branch")
        if br and o["activeInHierarchy"]:
            slots = [objs[s["path"]] for s in br["slots"]]
            mid = slots[len(slots) // 2]["position"]
            birds = [ids[s["components"]["landingSlot"]["activeBird"]["id"]] for s in slots
                     if s["components"]["landingSlot"]["activeBird"]]
            branches.append((o["path"], (mid[0], o["position"][1] + 0.3, 0), birds[0] if birds else None))
    steps = []
    for path, _, bird in branches:
        if not bird:
            continue
        b = bird["position"]
        if not clear((b[0], b[1] + 1.5, b[2])):
            continue
        for other, aim, _ in branches:
            if other != path and clear(aim):
                steps += [{"tapObject": "@%d" % bird["id"]}, {"tapObject": other}, {"wait": 1.3}]
                break
    print(json.dumps(steps))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
