#!/usr/bin/env bash
# Levels won by taps through the camera ray: the board is read from a dump, the moves are planned, and a
# second run with the same seed replays the start and taps the plan. The results screen opens and the
# stored level rises by one; after level 3 the next-level button starts level 4.
source "$(dirname "$0")/lib/common.sh"
# The name is set so that the first-run name entry stays closed, and the ad stand-in loads no ads, so
# that no interstitial covers the screens these scripts press.
planned_play_server
GAME_ARGS=(--seed 11 --store userName=Tester --store userID=e2e-user --set adsFailLoads=true)

cat > "$work/start.json" <<'JSON'
[{"wait": 0.5}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 3}]
JSON
cat > "$work/end.json" <<'JSON'
[{"wait": 2.5},
 {"expect": {"path": "GameCanvas/ResultsPopup", "active": true}},
 {"expect": {"path": "GameManager", "field": "gameManager.isGameFinished", "equals": true}}]
JSON
cat > "$work/next.json" <<'JSON'
[{"wait": 4},
 {"press": "GameCanvas/ResultsPopup/Panel/NextLevelButton"},
 {"wait": 1},
 {"expect": {"path": "GameCanvas/ResultsPopup", "active": false}},
 {"expect": {"path": "GameCanvas/TopBar/LeftBar/LevelRow/LevelText", "field": "Text.text", "equals": "Lv. #4"}},
 {"expect": {"path": "GameManager", "field": "gameManager.activeLevelNumber", "equals": 4}},
 {"expect": {"path": "GameManager", "field": "gameManager.isGameFinished", "equals": false}}]
JSON

for level in 3 1 2 30; do
  join_steps "$work/start.json" <(echo '[{"dump": "board.json"}]') > "$work/look.json"
  run_game look$level "$work/look.json" --store activeLevel=$level
  plan solve "$work/board.json" > "$work/moves.json"
  extra=()
  [ "$level" = 3 ] && extra=("$work/next.json")
  join_steps "$work/start.json" "$work/moves.json" "$work/end.json" "${extra[@]}" > "$work/win.json"
  run_game win$level "$work/win.json" --store activeLevel=$level
  got="$(stored win$level activeLevel)"
  [ "$got" = $((level + 1)) ] || { echo "stored level after winning level $level is $got, expected $((level + 1))"; exit 1; }
  echo "won level $level in $(($(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$work/moves.json") / 3)) moves"
done
echo "puzzle win levels: ok"
