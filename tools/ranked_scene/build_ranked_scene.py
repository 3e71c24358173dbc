#!/usr/bin/env python3
"""Writes assets/scene/50-ranked.json: the ranked screens (leaderboard, latest games with replay, name
dialog, ranked results, per-game ranking) attached under the shell's canvases.

It builds with the shell's helpers so the look stays one. Edit here, run it, and commit both.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "shell_scene"))
import build_shell_scene as s  # noqa: E402
from build_shell_scene import (ACCENT, ACCENT_EDGE, CREAM, CREAM_EDGE, CREAM_ROW, GOLD, INK, INK_SOFT, SPRITE,  # noqa: E402
                               WHITE, banner, big_button, fill, icon, image, node, outline, popup, rect, text, top,
                               bottom)

SILVER = "#aeb8c4"
BRONZE = "#d28a52"


def row_rect(height):
    return {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
            "sizeDelta": [0, height], "pivot": [0.5, 1]}


def scroll_list(name, transform, template):
    """A masked viewport whose content column grows with its rows; the template is the first row."""
    content = node("Content", row_rect(0), [{"type": "VerticalLayoutGroup", "spacing": 10, "childControlWidth": True},
                                            {"type": "ContentSizeFitter"}], [template])
    return node(name, transform, [image("#ffffff01", raycast=True), {"type": "Mask"},
                                  {"type": "ScrollRect", "content": "./Panel/" + name + "/Content"}], [content])


def row(name, height, comps, children):
    return node(name, row_rect(height), [image(CREAM_ROW, "panel.png", border=48, ppu=2.0)] + comps, children,
                active=False)


def close_button(target, y=50):
    return big_button("CloseButton", bottom(y, (520, 140)), "CLOSE", [(target, "GameObject", "SetActive", False)],
                      color=CREAM_ROW, edge=CREAM_EDGE, label_color=INK, label_size=52)


def own_highlight(wash=True):
    """A gold frame (over a gold wash) under a row's texts, shown on the player's own row."""
    return node("Own", fill(), [image("#ffc53170" if wash else "#ffffff00", "panel.png", border=48, ppu=2.0)], [
        node("Frame", fill(-4, -4, -4, -4), [image(GOLD, "frame.png", border=48, ppu=1.0)])], active=False)


def caption_row(y, cells):
    return node("Captions", top(y, (880, 50)), [], [
        node(n, rect((0, 0.5), (x, 0), (w, 50), (0, 0.5)), [text(t, 32, INK_SOFT, align)]) for n, x, w, t, align in cells])


# ---- leaderboard ----
def podium_place(name, x, y, place, color, size):
    base = "./Panel/Podium/" + name
    return node(name, rect((0.5, 1), (x, y), (290, 330), (0.5, 1)), [
        {"type": "TopRankItemUI", "username": base + "/Name", "score": base + "/Score"}], [
        node("Medal", top(0, (size, size)), [image(color, "circle.png", preserve=True), s.drop("#00000030", 8)], [
            node("Place", fill(0, 0, 0, 8), [text(str(place), int(size * 0.5), WHITE), outline(INK, 4)])]),
        node("Name", top(-size - 12, (290, 60)), [text("-", 40, INK, best=(14, 40))]),
        node("Score", top(-size - 72, (290, 50)), [text("", 36, INK_SOFT)]),
    ])


def leaderboard_popup():
    base = "HomeCanvas/LeaderboardPopup"
    tpl = base + "/Panel/Rows/Content/RankRowTemplate"
    template = row("RankRowTemplate", 96, [
        {"type": "RankItemUI", "username": tpl + "/Name", "score": tpl + "/Score", "rank": tpl + "/Rank",
         "flag": tpl + "/Flag", "ownHighlight": tpl + "/Own"}], [
        own_highlight(),
        node("Rank", rect((0, 0.5), (60, 0), (100, 80)), [text("4", 44, INK)]),
        node("Flag", rect((0, 0.5), (150, 0), (66, 46)), [image(WHITE, preserve=True)]),
        node("Name", fill(200, 230, 0, 0), [text("Player", 42, INK, "MiddleLeft", best=(16, 42))]),
        node("Score", rect((1, 0.5), (-30, 0), (210, 80), (1, 0.5)), [text("0", 42, INK, "MiddleRight")]),
    ])
    podium = node("Podium", top(-170, (900, 330)), [], [
        podium_place("Second", -300, -50, 2, SILVER, 130),
        podium_place("First", 0, 0, 1, GOLD, 160),
        podium_place("Third", 300, -70, 3, BRONZE, 120),
    ])
    rank_list = {"type": "RankListUI", "exampleRankItemUI": "./Panel/Rows/Content/RankRowTemplate",
                 "topRankItems": ["./Panel/Podium/First", "./Panel/Podium/Second", "./Panel/Podium/Third"]}
    rows = scroll_list("Rows", fill(40, 40, 520, 220), template)
    return popup("LeaderboardPopup", (960, 1600), [banner("LEADERBOARD", GOLD, "#d08f0e", 760), podium,
                                                   node("Rule", top(-505, (880, 12)), [image(CREAM_EDGE, "rule.png", border=6)]),
                                                   rows, close_button(base)],
                 parent="HomeCanvas", comps=[rank_list])


# ---- latest games and replay ----
def latest_games_popup():
    base = "HomeCanvas/LatestGamesPopup"
    tpl = base + "/Panel/Rows/Content/LatestGameRowTemplate"
    template = row("LatestGameRowTemplate", 110, [
        {"type": "LatestGameItemUI", "level": tpl + "/Level", "rank": tpl + "/Rank", "score": tpl + "/Score",
         "date": tpl + "/Date"}], [
        node("Level", rect((0, 0.5), (30, 0), (110, 90), (0, 0.5)), [text("3", 52, GOLD), outline(INK, 3)]),
        node("Rank", rect((0, 0.5), (150, 0), (170, 80), (0, 0.5)), [text("1 / 1", 40, INK, best=(24, 40))]),
        node("Score", rect((0, 0.5), (330, 0), (230, 80), (0, 0.5)), [text("0 sec", 38, INK, best=(22, 38))]),
        node("Date", rect((0, 0.5), (570, 0), (160, 80), (0, 0.5)), [text("", 30, INK_SOFT, wrap=True, best=(20, 30))]),
        s.round_button("ReplayButton", rect((1, 0.5), (-20, 0), (96, 96), (1, 0.5)), "icon_retry.png",
                       [(tpl, "LatestGameItemUI", "OnReplayButton")], color=ACCENT, edge=ACCENT_EDGE,
                       icon_color=WHITE),
    ])
    ui = {"type": "LatestGamesUI", "exampleLatestGameItemUI": "./Panel/Rows/Content/LatestGameRowTemplate",
          "popup": "HomeCanvas/ReplayPopup"}
    captions = caption_row(-175, [("Level", 30, 110, "LEVEL", "MiddleCenter"), ("Rank", 150, 170, "RANK", "MiddleLeft"),
                                  ("Time", 330, 230, "TIME", "MiddleLeft"), ("When", 570, 160, "WHEN", "MiddleLeft")])
    rows = scroll_list("Rows", fill(40, 40, 240, 220), template)
    return popup("LatestGamesPopup", (960, 1600), [banner("LATEST GAMES", width=760), captions, rows,
                                                   close_button(base)],
                 parent="HomeCanvas", comps=[ui])


def replay_popup():
    base = "HomeCanvas/ReplayPopup"
    return popup("ReplayPopup", (820, 900), [
        banner("REPLAY", width=520),
        icon("Icon", "icon_retry.png", top(-150, (140, 140)), ACCENT),
        node("Message", top(-310, (720, 150)), [text("Play this level again\nas a ranked game?", 46, INK, wrap=True,
                                                     best=(30, 46))]),
        big_button("PlayButton", bottom(200, (560, 150)), "PLAY",
                   [("HomeCanvas/LatestGamesPopup", "LatestGamesUI", "OnContinueClicked"),
                    (base, "GameObject", "SetActive", False),
                    ("HomeCanvas/LatestGamesPopup", "GameObject", "SetActive", False)], icon_sprite="icon_play.png"),
        big_button("CancelButton", bottom(40, (560, 130)), "CANCEL", [(base, "GameObject", "SetActive", False)],
                   color=CREAM_ROW, edge=CREAM_EDGE, label_color=INK, label_size=48),
    ], parent="HomeCanvas")


# ---- name dialog ----
def name_dialog():
    base = "HomeCanvas/FirstRunName/NameDialog"
    field = node("Field", top(-170, (700, 130)), [
        image(WHITE, "panel.png", border=48, ppu=1.6, raycast=True), s.drop(CREAM_EDGE, 8),
        {"type": "InputField", "characterLimit": 20, "textComponent": "./Panel/Field/Text",
         "placeholder": "./Panel/Field/Placeholder"}], [
        node("Text", fill(30, 30, 0, 0), [text("", 52, INK, best=(26, 52))]),
        node("Placeholder", fill(30, 30, 0, 0), [text("Your name", 52, INK_SOFT)]),
    ])
    manager = {"type": "NameChangeManager", "usernameText": "./Panel/Field/Text", "input": "./Panel/Field"}
    # The messages of the dialog show a third of the screen height below the centre; the panel ends above
    # the highest of them (on a 4:3 tablet).
    return popup("NameDialog", (860, 700), [
        banner("YOUR NAME", width=600),
        field,
        big_button("RandomButton", top(-330, (560, 130)), "RANDOM", [(base, "NameChangeManager", "CreateRandomUserName")],
                   color=CREAM_ROW, edge=CREAM_EDGE, label_color=INK, label_size=48, icon_sprite="icon_shuffle.png"),
        big_button("ApplyButton", bottom(50, (560, 150)), "APPLY", [(base, "NameChangeManager", "ApplyPressed")],
                   icon_sprite="icon_play.png"),
        s.round_button("CloseButton", rect((1, 1), (30, 30), (110, 110), (1, 1)), "icon_close.png",
                       [(base, "GameObject", "SetActive", False)]),
    ], parent="HomeCanvas/FirstRunName", comps=[{"type": "CanvasGroup"}, manager], active=True, y=150)


def name_button():
    """The name on the home screen opens the name dialog again."""
    return node("NameButton", fill(-20, -20, -10, -10), [image("#ffffff01", raycast=True), s.button([
        ("HomeCanvas/FirstRunName", "GameObject", "SetActive", True),
        ("HomeCanvas/FirstRunName/NameDialog", "GameObject", "SetActive", True)])],
                parent="HomeCanvas/Menu/UsernameText")


# ---- ranked results and the per-game ranking ----
def counter(name, transform, size, color, align, unit=None, unit_side=1, unit_size=40):
    kids = []
    if unit:
        anchor = (1, 0.5) if unit_side > 0 else (0, 0.5)
        pivot = (0, 0.5) if unit_side > 0 else (1, 0.5)
        kids.append(node("Unit", rect(anchor, (10 * unit_side, -6 if unit_side > 0 else 0), (110, 90), pivot),
                         [text(unit, unit_size, INK_SOFT, "MiddleLeft" if unit_side > 0 else "MiddleRight")]))
    return node(name, transform, [text("0", size, color, align), outline(INK, 4) if color != INK else None,
                                  {"type": "animatedNumber"}], kids)


def ranked_results_popup():
    base = "GameCanvas/RankedResultsPopup"
    content = [
        banner("COMPLETE!"),
        node("LevelCaption", top(-170, (600, 50)), [text("LEVEL", 40, INK_SOFT)]),
        node("ActiveLevelText", top(-220, (600, 110)), [text("3", 100, GOLD), outline(INK, 5)]),
        icon("RankIcon", "icon_trophy.png", rect((0.5, 1), (-330, -400), (100, 100)), GOLD),
        counter("RankNumber", rect((0.5, 1), (5, -400), (260, 120), (1, 0.5)), 100, GOLD, "MiddleRight"),
        counter("TotalPlayers", rect((0.5, 1), (70, -400), (260, 120), (0, 0.5)), 72, INK, "MiddleLeft", "/", -1, 72),
        icon("ScoreIcon", "icon_clock.png", rect((0.5, 1), (-330, -540), (96, 96)), INK),
        counter("Seconds", rect((0.5, 1), (-110, -540), (200, 110), (1, 0.5)), 84, INK, "MiddleRight", "sec"),
        counter("Milliseconds", rect((0.5, 1), (210, -540), (170, 110), (1, 0.5)), 84, INK, "MiddleRight", "ms"),
        node("RankDesc", top(-630, (800, 90)), [text("", 46, INK, wrap=True, best=(28, 46))]),
        node("Grade", top(-740, (250, 250)), [], [
            node("GradeRoot", fill(), [image(WHITE, "grade_b_bg.png", preserve=True)]),
            node("GradeLetter", rect(pos=(0, 6), size=(126, 126)), [image(WHITE, "grade_letter_b.png", preserve=True)]),
            node("GradePlus", rect((1, 1), (24, -30), (72, 72), (1, 1)), [image(WHITE, "grade_plus_b.png")]),
            node("GradePlusPlus", rect((1, 1), (80, -80), (72, 72), (1, 1)), [image(WHITE, "grade_plus_b.png")]),
        ]),
        big_button("NextLevelButton", bottom(220, (600, 160)), "NEXT GAME",
                   [("GameManager", "gameManager", "nextLevelButtonAction")], icon_sprite="icon_next.png"),
        # Home beside the details: the popup's dim covers the pause button, so this is the way out.
        big_button("HomeButton", bottom(50, (400, 140), -210), "HOME",
                   [(base, "GameObject", "SetActive", False), ("Shell", "main_manager", "HomeButton")],
                   color=CREAM_ROW, edge=CREAM_EDGE, label_color=INK, label_size=52, icon_sprite="icon_home.png"),
        big_button("DetailsButton", bottom(50, (400, 140), 210), "DETAILS",
                   [(base, "RankedFinishManager", "OnDetailsButton")],
                   color=CREAM_ROW, edge=CREAM_EDGE, label_color=INK, label_size=52, icon_sprite="icon_list.png"),
    ]
    rfm = {"type": "RankedFinishManager",
           "rank": "./Panel/RankNumber", "totalPlayers": "./Panel/TotalPlayers", "scoreSecond": "./Panel/Seconds",
           "scoreMs": "./Panel/Milliseconds", "rankIcon": "./Panel/RankIcon", "scoreIcon": "./Panel/ScoreIcon",
           "rankDesc": "./Panel/RankDesc", "m_audio": "Shell/OneShotAudio", "specialCounting": "click", "pop": "pop",
           "gradePop": "combo2", "activeLevelText": "./Panel/ActiveLevelText",
           "nextLevelButton": "./Panel/NextLevelButton", "detailsButton": "./Panel/DetailsButton",
           "gradeRoot": "./Panel/Grade/GradeRoot", "gradeLetter": "./Panel/Grade/GradeLetter",
           "gradePlus": "./Panel/Grade/GradePlus", "gradePlusPlus": "./Panel/Grade/GradePlusPlus",
           "gradeB_BG": SPRITE + "grade_b_bg.png", "gradeB_Letter": SPRITE + "grade_letter_b.png",
           "gradeB_Plus": SPRITE + "grade_plus_b.png", "gradeA_BG": SPRITE + "grade_a_bg.png",
           "gradeA_Letter": SPRITE + "grade_letter_a.png", "gradeA_Plus": SPRITE + "grade_plus_a.png",
           "detailsPopupUI": "GameCanvas/DetailsPopup", "homeButton": "./Panel/HomeButton"}
    return popup("RankedResultsPopup", (900, 1480), content, comps=[rfm])


def details_popup():
    base = "GameCanvas/DetailsPopup"
    tpl = base + "/Panel/Rows/Content/RankUserRowTemplate"
    template = row("RankUserRowTemplate", 120, [
        {"type": "GameRankUserItemUI", "rank": tpl + "/Rank", "username": tpl + "/Name", "score": tpl + "/Score",
         "time": tpl + "/Diff/Label", "timeBadge": tpl + "/Diff", "ownHighlight": tpl + "/Own"}], [
        # The own name is orange already: a frame alone, no wash under it.
        own_highlight(wash=False),
        node("Rank", rect((0, 0.5), (20, 0), (100, 80), (0, 0.5)), [text("1", 44, INK)]),
        # The own name is orange: a dark shadow keeps it readable on the light row.
        node("Name", fill(130, 290, 8, 58), [text("Player", 40, INK, "MiddleLeft", best=(26, 40)), s.drop(INK, 3)]),
        node("Score", fill(130, 290, 62, 8), [text("0 sec 0 ms", 32, INK_SOFT, "MiddleLeft", best=(22, 32))]),
        # The difference is coloured pure red, green or white: a near-black badge and a dark edge keep
        # each of them clear.
        node("Diff", rect((1, 0.5), (-16, 0), (256, 76), (1, 0.5)), [image("#101418", "pill.png", border=31, ppu=1.0)], [
            node("Label", fill(18, 18, 0, 4), [text("", 38, WHITE, best=(22, 38)), outline("#000000", 3)])]),
    ])
    ui = {"type": "DetailsPopupUI", "exampleGameRankUserItemUI": "./Panel/Rows/Content/RankUserRowTemplate",
          "title": "./Panel/Banner/Label"}
    captions = caption_row(-175, [("Rank", 20, 100, "#", "MiddleCenter"), ("Player", 130, 440, "PLAYER", "MiddleLeft"),
                                  ("Diff", 608, 256, "YOU", "MiddleCenter")])
    rows = scroll_list("Rows", fill(40, 40, 240, 220), template)
    return popup("DetailsPopup", (960, 1600), [banner("Level 3", width=700), captions, rows, close_button(base)],
                 comps=[ui])


def main():
    ranks = node("RankManager", {"type": "Transform"}, [{"type": "RankManager"}])
    s.write("50-ranked.json", [ranks, leaderboard_popup(), latest_games_popup(), replay_popup(), name_dialog(), name_button(),
                               ranked_results_popup(), details_popup()])


if __name__ == "__main__":
    main()
