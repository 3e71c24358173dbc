#!/usr/bin/env python3
"""Writes the shell's scene files (home canvas, game canvas, popups) from one description.

The JSON files under assets/scene/ are what the game loads; this script keeps their many rectangles,
colours and bindings consistent. Edit here, run it, and commit both.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCENE = os.path.join(ROOT, "assets", "scene")

# ---- palette ----
INK = "#3b2a1a"
INK_SOFT = "#3b2a1ab3"
CREAM = "#fff8ec"
CREAM_ROW = "#f4e7d0"
CREAM_EDGE = "#d8c19c"
ACCENT = "#43c45a"
ACCENT_EDGE = "#2b8a3c"
GOLD = "#ffc531"
RED = "#e4572e"
RED_EDGE = "#a8391a"
DIM = "#0d1b2a99"
WHITE = "#ffffff"
SHADOW = "#00000040"

SPRITE = "shell/"


# ---- rectangles ----
def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), amax=None):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(amax or anchor),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def fill(left=0, right=0, top=0, bottom=0):
    """Stretched over the parent with the given insets (negative insets grow past the parent)."""
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "anchoredPosition": [(left - right) / 2, (bottom - top) / 2],
            "sizeDelta": [-(left + right), -(top + bottom)], "pivot": [0.5, 0.5]}


def top(pos_y, size, x=0, pivot=(0.5, 1)):
    return rect((0.5, 1), (x, pos_y), size, pivot)


def bottom(pos_y, size, x=0, pivot=(0.5, 0)):
    return rect((0.5, 0), (x, pos_y), size, pivot)


# ---- objects and components ----
def node(name, transform=None, comps=(), children=(), active=True, parent=None):
    o = {"name": name}
    if parent:
        o["parent"] = parent
    if not active:
        o["active"] = False
    o["transform"] = transform or rect()
    if comps:
        o["components"] = [c for c in comps if c]
    if children:
        o["children"] = [c for c in children if c]
    return o


def image(color=WHITE, sprite=None, border=None, ppu=1.0, raycast=False, preserve=False):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = SPRITE + sprite
    if border is not None:
        c["imageType"] = "Sliced"
        c["border"] = {"left": border, "right": border, "top": border, "bottom": border}
        c["pixelsPerUnitMultiplier"] = ppu
    if preserve:
        c["preserveAspect"] = True
    return c


def text(s, size=48, color=INK, align="MiddleCenter", wrap=False, best=None, raycast=False):
    c = {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align,
         "fontStyle": "Bold", "raycastTarget": raycast,
         "horizontalOverflow": "Wrap" if wrap else "Overflow", "verticalOverflow": "Overflow"}
    if best:
        c.update({"resizeTextForBestFit": True, "resizeTextMinSize": best[0], "resizeTextMaxSize": best[1]})
    return c


def outline(color=INK, d=4):
    return {"type": "GraphicOutline", "effectColor": color, "effectDistance": [d, -d]}


def drop(color=SHADOW, d=10):
    return {"type": "Shadow", "effectColor": color, "effectDistance": [0, -d]}


def calls(*targets):
    """(target, component, method) or (target, "GameObject", "SetActive", on)."""
    out = []
    for t in targets:
        call = {"target": t[0], "component": t[1], "method": t[2]}
        if len(t) > 3:
            call["boolArgument"] = t[3]
        out.append(call)
    return out


def rebase(value, base):
    """Turns "./X" references of a popup's components into scene paths under the popup."""
    if isinstance(value, str) and value.startswith("./"):
        return base + "/" + value[2:]
    if isinstance(value, list):
        return [rebase(v, base) for v in value]
    if isinstance(value, dict):
        return {k: rebase(v, base) for k, v in value.items()}
    return value


def button(on_click=()):
    return {"type": "Button", "onClick": calls(*on_click), "pressedColor": "#d9d9d9ff"}


def panel_bg(color=CREAM, ppu=1.0):
    return image(color, "panel.png", border=48, ppu=ppu, raycast=True)


def soft_shadow(grow=28, down=14):
    return node("Shadow", fill(-grow, -grow, -grow + down, -grow - down),
                [image("#ffffffff", "shadow.png", border=72, ppu=1.0)])


def popup_animator():
    return {"type": "Animator", "unscaledTime": True, "states": [
        {"name": "show", "clip": {"tracks": [{"property": "scale", "keys": [
            {"time": 0, "value": [0.55], "ease": "BackOut"}, {"time": 0.3, "value": [1]}]}]}}]}


def fade_animator(alpha):
    return {"type": "Animator", "unscaledTime": True, "states": [
        {"name": "show", "clip": {"tracks": [{"property": "alpha", "keys": [
            {"time": 0, "value": [0]}, {"time": 0.2, "value": [alpha]}]}]}}]}


def spinner(name, transform, color=INK, active=True):
    return node(name, transform, [image(color, "ring.png", preserve=True), {
        "type": "Animator", "unscaledTime": True, "states": [
            {"name": "spin", "clip": {"loop": True, "tracks": [{"property": "rotation", "keys": [
                {"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, -360]}]}]}}]}], active=active)


def icon(name, sprite, transform, color=WHITE):
    return node(name, transform, [image(color, sprite, preserve=True)])


def big_button(name, transform, label, on_click=(), color=ACCENT, edge=ACCENT_EDGE, label_color=WHITE,
               label_size=64, icon_sprite=None, children=(), active=True):
    kids = []
    if icon_sprite:
        kids.append(icon("Icon", icon_sprite, rect((0, 0.5), (70, 4), (84, 84)), label_color))
    kids.append(node("Label", fill(icon_sprite and 110 or 20, icon_sprite and 110 or 20, 0, 8),
                     [text(label, label_size, label_color, best=(28, label_size)),
                      outline(edge, 4) if label_color == WHITE else None]))
    kids.extend(children)
    return node(name, transform, [panel_bg(color), drop(edge, 12), button(on_click)], kids, active=active)


def round_button(name, transform, sprite, on_click=(), color=CREAM, edge=CREAM_EDGE, icon_color=INK,
                 children=(), active=True):
    w = transform["sizeDelta"][0]
    return node(name, transform, [image(color, "circle.png", raycast=True, preserve=True), drop(edge, 10),
                                  button(on_click)],
                [icon("Icon", sprite, fill(w * 0.24, w * 0.24, w * 0.24, w * 0.24), icon_color)] + list(children),
                active=active)


def banner(label, color=ACCENT, edge=ACCENT_EDGE, width=700):
    return node("Banner", rect((0.5, 1), (0, 20), (width, 150)),
                [image(color, "pill.png", border=31, ppu=0.5), drop(edge, 10)],
                [node("Label", fill(30, 30, 0, 6), [text(label, 72, WHITE, best=(36, 72)), outline(edge, 5)])])


# The highest a popup's panel top may reach on a 1920-unit canvas: its banner then stays below the top
# bar's pause button.
POPUP_TOP = 690


def popup(name, size, content, parent="GameCanvas", comps=(), active=False, dim_alpha=0.6, y=None):
    """A full-screen dim that blocks taps, and a centred panel with a soft shadow that scales in."""
    base = parent + "/" + name
    if y is None:
        y = min(0, POPUP_TOP - size[1] / 2)
    content = rebase(list(content), base)
    comps = rebase(list(comps), base)
    return node(name, fill(), comps, [
        node("Dim", fill(-200, -200, -400, -400), [image("#0d1b2a", raycast=True), fade_animator(dim_alpha)]),
        node("Panel", rect(pos=(0, y), size=size), [popup_animator()],
             [soft_shadow(), node("Bg", fill(), [panel_bg()])] + list(content)),
    ], active=active, parent=parent)


def canvas(name, sorting=0):
    return [{"type": "Canvas", "sortingOrder": sorting},
            {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
             "matchWidthOrHeight": 0}]


def write(name, objects):
    path = os.path.join(SCENE, name)
    with open(path, "w") as f:
        json.dump({"objects": objects}, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path, ROOT))


# =====================================================================================================
# Game canvas
# =====================================================================================================
def top_bar_side(side):
    left = side == "Left"
    anchor = (0, 1) if left else (1, 1)
    x = 30 if left else -30
    # Compact, so that the heads of the top birds of a ten-branch board stay clear of them.
    primary = node("LevelRow" if left else "TimeRow", top(-4, (370, 84)), [], [
        node("LevelText", fill(24, 24, 0, 0), [text("Lv. #1", 52, INK, best=(30, 52))])
    ] if left else [
        icon("ClockIcon", "icon_clock.png", rect((0, 0.5), (56, 0), (60, 60)), INK),
        node("TimeText", fill(96, 24, 0, 0), [text("00:00", 58, INK, "MiddleLeft")]),
    ])
    secondary = node("ScoreGroup" if left else "TimerGroup", top(-82, (370, 62)), [], [
        icon("StarIcon", "icon_star.png", rect((0, 0.5), (52, 0), (50, 50)), GOLD),
        node("ScoreText", rect((0, 0.5), (100, 0), (240, 62), (0, 0.5)), [
            text("0", 46, INK, "MiddleLeft"), {"type": "animatedNumber"},
            {"type": "Animator", "states": [
                {"name": "idle", "clip": {"tracks": []}},
                {"name": "pulse", "next": "idle", "clip": {"tracks": [{"property": "scale", "keys": [
                    {"time": 0, "value": [1]}, {"time": 0.12, "value": [1.25], "ease": "EaseOut"},
                    {"time": 0.3, "value": [1]}]}]}}],
             "transitions": [{"to": "pulse", "trigger": "scale"}]}]),
    ] if left else [
        node("TimerText", fill(24, 24, 0, 8), [text("time left", 32, INK_SOFT)]),
    ])
    return node(side + "Bar", rect(anchor, (x, -16), (370, 150), anchor), [], [
        node(side + "BarBg", fill(0, 0, 0, 1.5), [panel_bg(CREAM), drop(SHADOW, 10)]),
        primary, secondary])


def boost(name, x, sprite, label, size, method, ad_badge=None):
    kids = [node("Caption", rect((0.5, 0), (0, 18), (size, 50)), [text(label, 34, INK, best=(20, 34))])]
    if ad_badge:
        kids.append(node(ad_badge, rect((1, 1), (-8, -8), (86, 52), (1, 1)),
                         [image(RED, "pill.png", border=31, ppu=1.2)],
                         [node("Label", fill(), [text("AD", 30, WHITE)])]))
    b = node(name, rect((0.5, 0.5), (x, 0), (size, size)),
             [panel_bg(CREAM_ROW, ppu=1.3), drop(CREAM_EDGE, 10), button([("GameManager", "gameManager", method)])],
             [icon("Icon", sprite, rect((0.5, 0.5), (0, 22), (size * 0.5, size * 0.5)), INK)] + kids)
    return b


# Both bottom bars share one footprint, low enough that the lowest branch of the tall layout stays in
# sight on screens down to 5:4. Shown together (a tall layout's start), the tablet bar, drawn later,
# covers the other whole, so the two read as one bar.
BOTTOM_BAR_HEIGHT = 190


def bottom_bar(name, size, spacing, active):
    # Anchored to the bottom edge and reaching past it, so only the top corners are rounded.
    height = BOTTOM_BAR_HEIGHT
    transform = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "anchoredPosition": [0, -60],
                 "sizeDelta": [-40, height + 60], "pivot": [0.5, 0]}
    return node(name, transform, [panel_bg(CREAM), drop(SHADOW, 8)], [
                    node("Buttons", fill(0, 0, 0, 60), [], [
                        boost("AddBranchButton", -spacing, "icon_branch.png", "Branch", size, "addBranchClicked",
                              "AdImageBranch"),
                        boost("ShuffleButton", 0, "icon_shuffle.png", "Shuffle", size, "shuffleClicked",
                              "AdImageShuffle"),
                        boost("AddTimeButton", spacing, "icon_clock.png", "+45 s", size, "AddTimeClicked"),
                    ])], active=active)


def game_canvas():
    ui = node("UIManager", {"type": "Transform"}, [{
        "type": "ui_manager",
        "branchButton": "GameCanvas/BottomBar/Buttons/AddBranchButton",
        "shuffleButton": "GameCanvas/BottomBar/Buttons/ShuffleButton",
        "adImageBranch": "GameCanvas/BottomBar/Buttons/AddBranchButton/AdImageBranch",
        "adImageShuffle": "GameCanvas/BottomBar/Buttons/ShuffleButton/AdImageShuffle",
        "ipadBottomBar": "GameCanvas/IPadBottomBar",
        "bottomBar": "GameCanvas/BottomBar",
        "pauseCanvas": "GameCanvas/PausePopup",
        "noInternet": "GameCanvas/NoInternet",
        "levelText": "GameCanvas/TopBar/LeftBar/LevelRow/LevelText",
        "rankedTimerText": "GameCanvas/TopBar/RankedTimerText",
        "tutorialComplete": "GameCanvas/TutorialCompletePopup",
        "gameCanvas": "GameCanvas",
        "scoreEffect": {"template": "ScoreEffect"},
        "gameCompletePopUp": "GameCanvas/ResultsPopup",
        "rankedGameCompletePopUp": "GameCanvas/RankedResultsPopup",
        "timeEndPopUp": "GameCanvas/TimeUpPopup",
        "rankedTimeEndPopUp": "GameCanvas/RankedTimeUpPopup",
    }])
    top_bar = node("TopBar", {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                              "anchoredPosition": [0, 0], "sizeDelta": [0, 330], "pivot": [0.5, 1]}, [], [
        top_bar_side("Left"),
        top_bar_side("Right"),
        round_button("PauseButton", top(-24, (132, 132)), "icon_pause.png",
                     [("GameCanvas/PausePopup", "GameObject", "SetActive", True)]),
        node("RankedTimerText", top(-200, (240, 90), 40), [text("0.00", 64, WHITE, "MiddleLeft"), outline(INK, 4)], [
            node("StopwatchIcon", rect((0, 0.5), (-50, 2), (76, 76)), [image(WHITE, "icon_stopwatch.png", preserve=True),
                                                                        outline(INK, 3)]),
        ], active=False),
    ])
    gc = node("GameCanvas", fill(), canvas("GameCanvas", 0), [
        top_bar,
        bottom_bar("BottomBar", 176, 280, False),
        # The tablet bar is drawn over the phone bar; its buttons spread over the wider canvas.
        bottom_bar("IPadBottomBar", 164, 340, False),
    ], active=False)
    return [ui, gc]


# =====================================================================================================
# Popups of the game screen
# =====================================================================================================
def results_popup():
    W, H = 900, 1420
    col_x = 370
    rows = [
        node("LevelCaption", top(-170, (600, 50)), [text("LEVEL", 40, INK_SOFT)]),
        node("ActiveLevelText", top(-220, (600, 110)), [text("1", 100, GOLD), outline(INK, 5)]),
        node("TapScoreDesc", top(-380, (460, 90), -410 + 230), [text("Tap Points", 48, INK, "MiddleLeft")]),
        node("TapPoints", rect((0.5, 1), (col_x, -380), (420, 90), (1, 1)),
             [text("0", 72, INK, "MiddleRight"), {"type": "animatedNumber"}]),
        node("TimeScoreDesc", top(-490, (460, 90), -410 + 230), [text("Time Bonus", 48, INK, "MiddleLeft")]),
        node("Plus", rect((0.5, 1), (-20, -490), (70, 90), (1, 1)), [text("+", 72, ACCENT), outline(ACCENT_EDGE, 3)]),
        node("TimePoints", rect((0.5, 1), (col_x, -490), (420, 90), (1, 1)),
             [text("0", 72, INK, "MiddleRight"), {"type": "animatedNumber"}]),
        node("PlusLine", rect((0.5, 1), (col_x, -600), (440, 14), (1, 1)), [image(CREAM_EDGE, "rule.png", border=6)]),
        node("TotalScoreDesc", top(-630, (460, 110), -410 + 230), [text("Total", 56, INK, "MiddleLeft")]),
        node("TotalPoints", rect((0.5, 1), (col_x, -625), (520, 120), (1, 1)),
             [text("0", 100, GOLD, "MiddleRight"), outline(INK, 5), {"type": "animatedNumber"}]),
        node("Grade", top(-770, (270, 270)), [], [
            node("GradeRoot", fill(), [image(WHITE, "grade_b_bg.png", preserve=True)]),
            node("GradeLetter", rect(pos=(0, 6), size=(136, 136)), [image(WHITE, "grade_letter_b.png", preserve=True)]),
            node("GradePlus", rect((1, 1), (24, -30), (76, 76), (1, 1)), [image(WHITE, "grade_plus_b.png")]),
            node("GradePlusPlus", rect((1, 1), (84, -84), (76, 76), (1, 1)), [image(WHITE, "grade_plus_b.png")]),
        ]),
        node("RewardArea", top(-1060, (420, 96)), [
            image(CREAM_ROW, "pill.png", border=31, ppu=0.6),
            {"type": "rewardArea", "anim": "./Panel/RewardArea", "goldText": "./Panel/RewardArea/GoldText"},
            {"type": "Animator", "states": [
                {"name": "idle", "clip": {"tracks": []}},
                {"name": "show", "clip": {"tracks": [{"property": "scale", "keys": [
                    {"time": 0, "value": [0], "ease": "BackOut"}, {"time": 0.35, "value": [1]}]}]}}],
             "transitions": [{"to": "show", "trigger": "scale"}]}], [
            icon("Coin", "coin.png", rect((0, 0.5), (60, 0), (80, 80))),
            node("GoldText", fill(110, 20, 0, 0), [text("+50 Gold", 48, INK), {"type": "animatedNumber"}]),
        ]),
        big_button("NextLevelButton", bottom(50, (600, 160)), "NEXT LEVEL",
                   [("GameManager", "gameManager", "nextLevelButtonAction")], icon_sprite="icon_next.png",
                   label_size=56),
    ]
    fm = {"type": "finish_manager",
          "activeLevelText": "./Panel/ActiveLevelText", "isTutorialCompletePopup": False,
          "m_audio": "Shell/OneShotAudio", "specialCounting": "click", "pop": "pop", "gradePop": "combo2",
          "tapScoreDesc": "./Panel/TapScoreDesc", "timeScoreDesc": "./Panel/TimeScoreDesc",
          "totalScoreDesc": "./Panel/TotalScoreDesc", "nextLevelButton": "./Panel/NextLevelButton",
          "tapPoints": "./Panel/TapPoints", "timePoints": "./Panel/TimePoints", "totalPoints": "./Panel/TotalPoints",
          "plus": "./Panel/Plus", "plusLine": "./Panel/PlusLine",
          "gradeRoot": "./Panel/Grade/GradeRoot", "gradeLetter": "./Panel/Grade/GradeLetter",
          "gradePlus": "./Panel/Grade/GradePlus", "gradePlusPlus": "./Panel/Grade/GradePlusPlus",
          "gradeB_BG": SPRITE + "grade_b_bg.png", "gradeB_Letter": SPRITE + "grade_letter_b.png",
          "gradeB_Plus": SPRITE + "grade_plus_b.png", "gradeA_BG": SPRITE + "grade_a_bg.png",
          "gradeA_Letter": SPRITE + "grade_letter_a.png", "gradeA_Plus": SPRITE + "grade_plus_a.png"}
    return popup("ResultsPopup", (W, H), [banner("COMPLETE!")] + rows, comps=[fm])


def pause_popup():
    return popup("PausePopup", (820, 940), [
        banner("PAUSED", width=560),
        big_button("ContinueButton", top(-200, (600, 170)), "CONTINUE",
                   [("GameCanvas/PausePopup", "pauseManager", "continuePressed")], icon_sprite="icon_play.png"),
        big_button("HomeButton", top(-420, (600, 150)), "HOME",
                   [("GameCanvas/PausePopup", "pauseManager", "continuePressed"),
                    ("Shell", "main_manager", "HomeButton")],
                   color=CREAM_ROW, edge=CREAM_EDGE, label_color=INK, label_size=56, icon_sprite="icon_home.png"),
        round_button("RateButton", top(-640, (170, 170), -150), "icon_star.png",
                     [("Shell", "main_manager", "ratePressed")], color=GOLD, edge="#d08f0e", icon_color=WHITE,
                     children=[node("ShineMask", fill(16, 16, 16, 16), [{"type": "Mask"}, image("#ffffff01", "circle.png")], [
                         node("Shine", rect(pos=(-200, 0), size=(60, 220)), [image("#ffffffb0", "shine.png"), {
                             "type": "Animator", "unscaledTime": True, "states": [{"name": "sweep", "clip": {
                                 "loop": True, "tracks": [
                                 {"property": "position", "keys": [{"time": 0, "value": [-200, 0]},
                                                                   {"time": 1.6, "value": [-200, 0]},
                                                                   {"time": 2.2, "value": [200, 0]}]},
                                 {"property": "rotation", "keys": [{"time": 0, "value": [0, 0, -25]}]}]}}]}])])]),
        node("RateCaption", top(-825, (300, 60), -150), [text("Rate us", 40, INK)]),
        round_button("OtherGameButton", top(-640, (170, 170), 150), "icon_gamepad.png",
                     [("GameCanvas/PausePopup", "pauseManager", "tryVostrel")], color="#7b5ea7", edge="#553d7d",
                     icon_color=WHITE),
        node("OtherGameCaption", top(-825, (300, 60), 150), [text("More games", 40, INK)]),
    ], comps=[{"type": "pauseManager", "shineRateEffect": "./Panel/RateButton/ShineMask/Shine"}])


def time_up_popup(name, ranked):
    content = [
        banner("TIME'S UP!", RED, RED_EDGE, 640),
        icon("ClockIcon", "icon_clock.png", top(-190, (190, 190)), RED),
        node("Message", top(-400, (760, 150)),
             [text("The birds are still waiting.\nGive it another go!" if not ranked
                   else "This ranked game is over.\nTry the level again!", 44, INK, wrap=True)]),
    ]
    if not ranked:
        content.append(big_button("AddTimeButton", top(-590, (600, 150)), "+45 SECONDS",
                                  [("GameManager", "gameManager", "AddTimeClicked")],
                                  color=CREAM_ROW, edge=CREAM_EDGE, label_color=INK, label_size=52,
                                  icon_sprite="icon_clock.png",
                                  children=[node("AdBadge", rect((1, 1), (10, 20), (96, 56), (1, 1)),
                                                 [image(RED, "pill.png", border=31, ppu=1.1)],
                                                 [node("Label", fill(), [text("AD", 32, WHITE)])])]))
    content.append(big_button("RestartButton", bottom(60, (600, 170)), "TRY AGAIN",
                              [("GameCanvas/" + name, "timeEndPopup", "restartPressed")],
                              icon_sprite="icon_retry.png"))
    return popup(name, (860, 1000 if not ranked else 860), content, comps=[{"type": "timeEndPopup"}])


def tutorial_popup():
    return popup("TutorialCompletePopup", (860, 900), [
        banner("WELL DONE!"),
        node("Stars", top(-170, (600, 170)), [], [
            icon("Star1", "icon_star.png", rect(pos=(-170, -20), size=(130, 130)), GOLD),
            icon("Star2", "icon_star.png", rect(pos=(0, 10), size=(170, 170)), GOLD),
            icon("Star3", "icon_star.png", rect(pos=(170, -20), size=(130, 130)), GOLD),
        ]),
        node("Message", top(-390, (740, 200)),
             [text("You know how to play!\nLine up three birds of a kind\nto send them flying.", 44, INK, wrap=True)]),
        big_button("PlayButton", bottom(60, (600, 170)), "PLAY",
                   [("GameManager", "gameManager", "nextLevelButtonAction")], icon_sprite="icon_play.png"),
    ], comps=[{"type": "finish_manager", "isTutorialCompletePopup": True}])


def no_internet():
    return node("NoInternet", top(-360, (760, 110)), [image(RED, "pill.png", border=31, ppu=0.55), drop(RED_EDGE, 8)],
                [node("Label", fill(20, 20, 0, 4), [text("No internet connection", 44, WHITE), outline(RED_EDGE, 3)])],
                active=False, parent="GameCanvas")


# =====================================================================================================
# Home canvas, the shell object, messages
# =====================================================================================================
def list_panel(name, transform, title, title_icon, list_name, row_name, row_children, loading_name,
               loading_active, row_comps=(), row_height=96):
    row = node(row_name, {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                          "anchoredPosition": [0, 0], "sizeDelta": [0, row_height], "pivot": [0.5, 1]},
               [image(CREAM_ROW, "panel.png", border=48, ppu=2.0)] + list(row_comps), row_children, active=False)
    return node(name, transform, [], [
        soft_shadow(), node("Bg", fill(), [panel_bg(CREAM)]),
        node("Header", {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                        "anchoredPosition": [0, 0], "sizeDelta": [0, 110], "pivot": [0.5, 1]}, [], [
            icon("Icon", title_icon, rect((0, 0.5), (70, 0), (64, 64)), GOLD),
            node("Title", fill(120, 30, 0, 0), [text(title, 52, INK, "MiddleLeft")]),
        ]),
        node(list_name, fill(30, 30, 120, 30), [{"type": "VerticalLayoutGroup", "spacing": 10,
                                                 "childControlWidth": True}], [row]),
        spinner(loading_name, rect(pos=(0, -40), size=(110, 110)), INK, active=loading_active),
    ])


FEED_ROW = "HomeCanvas/Menu/LiveFeed/GlobalThreeList/GlobalThreeRowTemplate"


def home_canvas():
    shell = node("Shell", {"type": "Transform"}, [
        {"type": "main_manager",
         "m_popupMessage": "MessageCanvas/PopupMessage",
         "nameChangeFirstInitContainer": "HomeCanvas/FirstRunName",
         "menuContainer": "HomeCanvas/Menu",
         "gameCanvas": "GameCanvas",
         "menuCanvas": "HomeCanvas",
         "rankedButton": "HomeCanvas/Menu/RankedButton",
         "rankedLoading": "HomeCanvas/Menu/RankedButton/RankedLoading",
         "ranksLoading": "HomeCanvas/Menu/LeaderboardButton/RanksLoading",
         "globalThreeLoading": "HomeCanvas/Menu/LiveFeed/GlobalThreeLoading",
         "latestGamesButton": "HomeCanvas/Menu/LatestGamesButton",
         "startButtonLevelText": "HomeCanvas/Menu/StartButton/LevelText",
         "rankedButtonLevelText": "HomeCanvas/Menu/RankedButton/LevelText",
         "usernameText": "HomeCanvas/Menu/UsernameText",
         "exampleGlobalThreeItem": FEED_ROW},
        {"type": "soundManager",
         "audio_source": "Shell/GameAudio",
         "correct_sounds": ["correct1", "correct2"], "wrong_sounds": ["wrong"],
         "combo_sounds": ["combo1", "combo2"], "success_sounds": ["success"], "failed_sounds": ["failed"],
         "bipSound": "beep", "gameAudioSource": "Shell/GameAudio", "m_audio": "Shell/OneShotAudio"},
    ], [
        node("GameAudio", {"type": "Transform"}, [{"type": "AudioSource", "playOnAwake": False}]),
        node("OneShotAudio", {"type": "Transform"}, [{"type": "AudioSource", "playOnAwake": True}], active=False),
    ])

    def play_button(name, transform, label, sub, color, edge, label_color, on_click, extra=()):
        return node(name, transform, [panel_bg(color), drop(edge, 14), button(on_click)], [
            node("Label", fill(30, 30, 18, 90), [text(label, 76, label_color, best=(36, 76)),
                                                 outline(edge, 5) if label_color == WHITE else None]),
            node("LevelText", fill(30, 30, 110, 14), [text(sub, 44, label_color),
                                                      outline(edge, 3) if label_color == WHITE else None]),
        ] + list(extra))

    # Live-feed row: the player's flag and name over what they did, and when.
    feed_row = [
        node("Flag", rect((0, 0.5), (60, 0), (66, 46)), [image(WHITE, preserve=True)]),
        node("Name", fill(115, 230, 8, 52), [text("Player", 40, INK, "MiddleLeft", best=(16, 40))]),
        node("Description", fill(115, 30, 52, 8), [text("completed level <b>3</b> with rank <b>1/1</b>", 32,
                                                        INK_SOFT, "MiddleLeft", best=(20, 32))]),
        node("Date", rect((1, 1), (-30, -8), (220, 44), (1, 1)), [text("just now", 30, INK_SOFT, "MiddleRight")]),
    ]
    feed_ui = {"type": "GlobalThreeItemUI", "flag": FEED_ROW + "/Flag", "username": FEED_ROW + "/Name",
               "date": FEED_ROW + "/Date", "desc": FEED_ROW + "/Description"}
    menu = node("Menu", fill(), [], [
        node("Title", top(-90, (1000, 150)), [text("Branch Birds", 120, WHITE, best=(60, 120)), outline(INK, 6),
                                             drop("#00000055", 8)]),
        node("UsernameText", top(-245, (800, 70)), [text("", 48, WHITE), outline(INK, 3)]),
        round_button("LatestGamesButton", rect((1, 1), (-40, -250), (120, 120), (1, 1)), "icon_list.png",
                     [("HomeCanvas/LatestGamesPopup", "GameObject", "SetActive", True)], active=False),
        # The leaderboard opens as a popup (50-ranked.json); its loading indicator sits on the button.
        big_button("LeaderboardButton", top(-350, (640, 150)), "LEADERBOARD",
                   [("HomeCanvas/LeaderboardPopup", "GameObject", "SetActive", True)],
                   color=CREAM, edge=CREAM_EDGE, label_color=INK, label_size=56, icon_sprite="icon_trophy.png",
                   children=[spinner("RanksLoading", rect((1, 0.5), (-60, 4), (70, 70)), INK)]),
        list_panel("LiveFeed", bottom(610, (960, 500)), "Just finished", "icon_star.png", "GlobalThreeList",
                   "GlobalThreeRowTemplate", feed_row, "GlobalThreeLoading", False, row_comps=[feed_ui],
                   row_height=110),
        play_button("StartButton", bottom(370, (640, 210)), "PLAY", "Level 1", ACCENT, ACCENT_EDGE, WHITE,
                    [("Shell", "main_manager", "StartButtonPressed")]),
        play_button("RankedButton", bottom(160, (600, 180)), "RANKED", "Level 3", CREAM, CREAM_EDGE, INK,
                    [("Shell", "main_manager", "OnRankedButtonPressed")],
                    [spinner("RankedLoading", rect((1, 0.5), (-70, 0), (80, 80)), INK, active=False)]),
    ])
    home = node("HomeCanvas", fill(), canvas("HomeCanvas", 0) + [{"type": "MenuUI"}, {"type": "alertManager"}], [
        menu,
        node("FirstRunName", fill(), [], active=False),
    ])
    message = node("PopupMessage", rect(size=(940, 170)), [
        {"type": "popupMessage", "desc": "MessageCanvas/PopupMessage/Desc"}, popup_animator()], [
        node("Bg", fill(), [image("#2b1d12e6", "panel.png", border=48, ppu=0.9)]),
        node("Desc", fill(40, 40, 10, 14), [text("", 48, WHITE, wrap=True, best=(28, 48))]),
    ], active=False)
    hud = node("LoadingHUD", fill(), [{"type": "LoadingHUD", "VerStack": "MessageCanvas/LoadingHUD/VerStack",
                                       "statusText": "MessageCanvas/LoadingHUD/VerStack/StatusText",
                                       "bg": "MessageCanvas/LoadingHUD/Bg"}], [
        node("Bg", fill(-200, -200, -400, -400), [image(DIM, raycast=True)]),
        node("VerStack", rect(size=(600, 300)), [], [
            spinner("Spinner", top(0, (140, 140)), WHITE),
            node("StatusText", bottom(20, (600, 80)), [text("Processing...", 48, WHITE), outline(INK, 3)]),
        ]),
    ])
    messages = node("MessageCanvas", fill(), canvas("MessageCanvas", 30), [message, hud])
    return [shell, home, messages]


def score_effect():
    """The floating score text; gameManager places each clone over the released bird."""
    return node("ScoreEffect", rect(size=(420, 150)), [
        {"type": "scoreUI", "comboText": "./ComboText", "scoreText": "./ScoreText"},
        {"type": "CanvasGroup", "interactable": False, "blocksRaycasts": False},
        {"type": "Animator", "states": [{"name": "float", "clip": {"tracks": [
            {"property": "scale", "keys": [{"time": 0, "value": [0.4], "ease": "BackOut"}, {"time": 0.3, "value": [1]}]},
            {"property": "alpha", "keys": [{"time": 0, "value": [1]}, {"time": 1.3, "value": [1], "ease": "EaseIn"},
                                           {"time": 1.9, "value": [0]}]}]}}]},
    ], [
        node("ComboText", rect(pos=(0, 150), size=(420, 90)), [text("Combo2X", 60, GOLD), outline(INK, 4)],
             active=False),
        node("ScoreText", rect(pos=(0, 40), size=(160, 70)), [text("+150", 46, WHITE), outline(INK, 3)]),
    ], active=False)


def write_template(name, obj):
    path = os.path.join(ROOT, "assets", "templates", name + ".json")
    with open(path, "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path, ROOT))


def main():
    write_template("ScoreEffect", score_effect())
    write("20-game-canvas.json", game_canvas())
    write("30-home-canvas.json", home_canvas())
    write("40-popups.json", [pause_popup(), results_popup(), time_up_popup("TimeUpPopup", False),
                             time_up_popup("RankedTimeUpPopup", True), tutorial_popup(), no_internet()])


if __name__ == "__main__":
    main()
