#!/usr/bin/env bash
# Level 3 left alone: the countdown of 63 seconds runs out, the time-out popup opens, the clock shows
# 00:00 and the stored level stays 3; the restart button starts level 3 again.
source "$(dirname "$0")/lib/common.sh"
# The name is set so that the first-run name entry stays closed, and the ad stand-in loads no ads, so
# that no interstitial covers the screens these scripts press.
planned_play_server
GAME_ARGS=(--seed 11 --store userName=Tester --store userID=e2e-user --set adsFailLoads=true)

cat > "$work/script.json" <<'JSON'
[{"wait": 0.5}, {"press": "HomeCanvas/Menu/StartButton"},
 {"wait": 30},
 {"expect": {"path": "GameCanvas/TimeUpPopup", "active": false}},
 {"wait": 34},
 {"expect": {"path": "GameCanvas/TimeUpPopup", "active": true}},
 {"expect": {"path": "GameCanvas/ResultsPopup", "active": false}},
 {"expect": {"path": "GameManager", "field": "gameManager.time", "equals": 0}},
 {"expect": {"path": "GameCanvas/TopBar/RightBar/TimeRow/TimeText", "field": "Text.text", "equals": "00:00"}},
 {"expect": {"path": "GameManager", "field": "gameManager.isGameFinished", "equals": false}},
 {"press": "GameCanvas/TimeUpPopup/Panel/RestartButton"},
 {"wait": 0.5},
 {"expect": {"path": "GameCanvas/TimeUpPopup", "active": false}},
 {"expect": {"path": "GameManager", "field": "gameManager.activeLevelNumber", "equals": 3}},
 {"expect": {"path": "GameManager", "field": "gameManager._isGamePaused", "equals": false}},
 {"expect": {"path": "GameManager", "field": "gameManager.time", "equals": 62}}]
JSON
run_game data "$work/script.json" --store activeLevel=3
level="$(stored data activeLevel)"
[ "$level" = 3 ] || { echo "stored level after the time-out is $level, expected 3"; exit 1; }
echo "puzzle time-out level 3: ok"
