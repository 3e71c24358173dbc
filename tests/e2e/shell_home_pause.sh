#!/usr/bin/env bash
# The shell end to end: the home screen starts a game, the pause popup freezes the countdown and
# Continue resumes it, Home from the pause popup returns to the home screen with the countdown stopped,
# and Start plays again. Screenshots of the home and game screens go to <build-dir>/screenshots/.
source "$(dirname "$0")/lib/common.sh"
shots="$(shots_dir)"

# Seconds left on the countdown in a dump.
countdown() { field "$1" GameManager gameManager.time; }
birds() { count_with "$1" Bird; }

for size in 540x1170 1080x2340; do
  cat > "$work/script.json" <<JSON
[
 {"wait": 0.5},
 {"expect": {"path": "HomeCanvas", "active": true}},
 {"expect": {"path": "GameCanvas", "active": false}},
 {"expect": {"path": "HomeCanvas/Menu/StartButton/LevelText", "field": "Text.text", "equals": "Level 3"}},
 {"expect": {"path": "HomeCanvas/Menu/RankedButton", "active": true}},
 {"screenshot": "$shots/home_$size.png"},
 {"press": "HomeCanvas/Menu/StartButton"},
 {"wait": 1.5},
 {"expect": {"path": "GameCanvas", "active": true}},
 {"expect": {"path": "HomeCanvas", "active": false}},
 {"expect": {"path": "GameCanvas/BottomBar", "active": true}},
 {"expect": {"path": "GameCanvas/TopBar/LeftBar/LevelRow/LevelText", "field": "Text.text", "equals": "Lv. #3"}},
 {"screenshot": "$shots/game_$size.png"},
 {"dump": "running.json"},
 {"press": "GameCanvas/TopBar/PauseButton"},
 {"wait": 0.5},
 {"expect": {"path": "GameCanvas/PausePopup", "active": true}},
 {"screenshot": "$shots/pause_$size.png"},
 {"dump": "paused1.json"},
 {"wait": 3},
 {"dump": "paused2.json"},
 {"press": "GameCanvas/PausePopup/Panel/ContinueButton"},
 {"wait": 2.1},
 {"expect": {"path": "GameCanvas/PausePopup", "active": false}},
 {"dump": "resumed.json"},
 {"press": "GameCanvas/TopBar/PauseButton"},
 {"wait": 0.5},
 {"press": "GameCanvas/PausePopup/Panel/HomeButton"},
 {"wait": 0.2},
 {"expect": {"path": "HomeCanvas", "active": true}},
 {"expect": {"path": "GameCanvas", "active": false}},
 {"expect": {"path": "GameCanvas/PausePopup", "active": false}},
 {"dump": "home1.json"},
 {"wait": 3},
 {"dump": "home2.json"},
 {"press": "HomeCanvas/Menu/StartButton"},
 {"wait": 0.2},
 {"expect": {"path": "GameCanvas", "active": true}},
 {"expect": {"path": "GameCanvas/PausePopup", "active": false}},
 {"dump": "again1.json"},
 {"wait": 2.1},
 {"dump": "again2.json"}
]
JSON
  rm -rf "$work/data"
  run_game data "$work/script.json" --seed 1 --set deviceTime=12:00 --screen "$size" --store activeLevel=3

  running=$(countdown "$work/running.json")
  p1=$(countdown "$work/paused1.json")
  p2=$(countdown "$work/paused2.json")
  resumed=$(countdown "$work/resumed.json")
  h1=$(countdown "$work/home1.json")
  h2=$(countdown "$work/home2.json")
  again1=$(countdown "$work/again1.json")
  again2=$(countdown "$work/again2.json")
  [ "$p1" -eq "$p2" ] || { echo "$size: the countdown ran in the pause popup ($p1 -> $p2)"; exit 1; }
  [ "$p1" -le "$running" ] || { echo "$size: the countdown went up ($running -> $p1)"; exit 1; }
  [ "$resumed" -lt "$p2" ] || { echo "$size: Continue did not resume the countdown ($p2 -> $resumed)"; exit 1; }
  [ "$h1" -eq "$h2" ] || { echo "$size: the countdown ran on the home screen ($h1 -> $h2)"; exit 1; }
  [ "$(birds "$work/home1.json")" -eq 0 ] || { echo "$size: going home left birds on the board"; exit 1; }
  [ "$(birds "$work/again1.json")" -gt 0 ] || { echo "$size: Start after Home built no board"; exit 1; }
  [ "$again2" -lt "$again1" ] || { echo "$size: the second game's countdown does not run ($again1 -> $again2)"; exit 1; }
  for f in home game pause; do [ -s "$shots/${f}_$size.png" ] || { echo "no $f screenshot at $size"; exit 1; }; done
done
echo "shell home and pause: ok"
