#!/usr/bin/env bash
# A fresh install starts at the tutorial level 0: its missions are followed tap by tap (the mission
# list and the birds' slots are read from a dump), the tutorial-complete popup opens and the stored
# level becomes 1.
source "$(dirname "$0")/lib/common.sh"
# The name is set so that the first-run name entry stays closed, and the ad stand-in loads no ads, so
# that no interstitial covers the screens these scripts press.
planned_play_server
GAME_ARGS=(--seed 11 --store userName=Tester --store userID=e2e-user --set adsFailLoads=true)

cat > "$work/start.json" <<'JSON'
[{"wait": 0.5}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 3},
 {"expect": {"path": "GameCanvas/Tutorial", "active": true}}]
JSON
join_steps "$work/start.json" <(echo '[{"dump": "board.json"}]') > "$work/look.json"
run_game look "$work/look.json"
plan tutorial "$work/board.json" > "$work/missions.json"

cat > "$work/end.json" <<'JSON'
[{"expect": {"path": "GameCanvas/Tutorial", "active": false}},
 {"expect": {"path": "GameCanvas/Tutorial", "field": "tutorialManager.isCompleted", "equals": true}},
 {"wait": 2},
 {"expect": {"path": "GameCanvas/TutorialCompletePopup", "active": true}}]
JSON
join_steps "$work/start.json" "$work/missions.json" "$work/end.json" > "$work/play.json"
run_game play "$work/play.json"
level="$(stored play activeLevel)"
[ "$level" = 1 ] || { echo "stored level after the tutorial is $level, expected 1"; exit 1; }
echo "puzzle tutorial: ok"
