#!/usr/bin/env bash
# Games left before their end. A level won and left at home within the completion delay still counts:
# the home screen shows the new level and the next game starts with no results popup over it. A
# tutorial left at home, or restarted after its countdown ran out, guides the next level-0 board from
# its first mission to the end, and leaves no message on the home screen.
source "$(dirname "$0")/lib/common.sh"
# The name is set so that the first-run name entry stays closed, and the ad stand-in loads no ads, so
# that no interstitial covers the screens these scripts press.
planned_play_server
GAME_ARGS=(--seed 11 --store userName=Tester --store userID=e2e-user --set adsFailLoads=true)
shots="$(shots_dir)"

cat > "$work/start.json" <<'JSON'
[{"wait": 0.5}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 3}, {"dump": "board.json"},
 {"include": "steps.json"}]
JSON
cat > "$work/home.json" <<'JSON'
[{"press": "GameCanvas/TopBar/PauseButton"},
 {"wait": 0.3},
 {"press": "GameCanvas/PausePopup/Panel/HomeButton"},
 {"expect": {"path": "HomeCanvas", "active": true}}]
JSON

# 1. Level 4 is won; Pause -> Home within the 1.5 s before its results; PLAY.
cat > "$work/won.json" <<JSON
[{"waitFor": {"path": "GameManager", "field": "gameManager.isGameFinished", "equals": true}},
 {"include": "home.json"},
 {"expect": {"path": "HomeCanvas/Menu/StartButton/LevelText", "field": "Text.text", "equals": "Level 4"}},
 {"wait": 2},
 {"expect": {"path": "HomeCanvas/Menu/StartButton/LevelText", "field": "Text.text", "equals": "Level 5"}},
 {"screenshot": "$shots/left_home.png"},
 {"press": "HomeCanvas/Menu/StartButton"},
 {"wait": 1},
 {"expect": {"path": "GameCanvas/ResultsPopup", "active": false}},
 {"expect": {"path": "GameManager", "field": "gameManager.activeLevelNumber", "equals": 5}},
 {"expect": {"path": "GameCanvas/TopBar/LeftBar/LevelRow/LevelText", "field": "Text.text", "equals": "Lv. #5"}},
 {"screenshot": "$shots/left_home_next_game.png"},
 {"press": "GameCanvas/TopBar/PauseButton"},
 {"expect": {"path": "GameCanvas/PausePopup", "active": true}}]
JSON
RUN_BG=1 run_game won "$work/start.json" --store activeLevel=4
plan_steps solve "$work/board.json" "$work/steps.json" cut "$work/won.json"
wait_game won
[ "$(stored won activeLevel)" = 5 ] || { echo "stored level after the win left at home: $(stored won activeLevel)"; exit 1; }

# Steps for a fresh level-0 board: its dump board-NAME.json, then the planned tutorial in end-NAME.json.
tutorial_end() {
  cat <<JSON
[{"wait": 3}, {"expect": {"path": "GameCanvas/Tutorial", "active": true}}, {"dump": "board-$1.json"},
 {"include": "end-$1.json"}]
JSON
}
fresh() { rm -f "$work/board.json" "$work/steps.json"; }
cat > "$work/end.json" <<'JSON'
[{"expect": {"path": "GameCanvas/Tutorial", "active": false}},
 {"expect": {"path": "GameCanvas/Tutorial", "field": "tutorialManager.isCompleted", "equals": true}},
 {"wait": 2},
 {"expect": {"path": "GameCanvas/TutorialCompletePopup", "active": true}}]
JSON

# 2. The tutorial is left at home at its second pick, when its message is shown; PLAY again. The first
# five planned steps are the welcome and the first move.
tutorial_end again > "$work/again.json"
cat > "$work/home-tutorial.json" <<JSON
[{"wait": 1.2},
 {"expect": {"path": "GameCanvas/Tutorial/Missions/PickSecond", "active": true}},
 {"screenshot": "$shots/tutorial_pick_second.png"},
 {"include": "home.json"},
 {"wait": 4},
 {"dump": "at-home.json"},
 {"screenshot": "$shots/tutorial_left_home.png"},
 {"press": "HomeCanvas/Menu/StartButton"},
 {"include": "again.json"}]
JSON
fresh
RUN_BG=1 run_game home "$work/start.json"
plan_steps tutorial "$work/board.json" "$work/steps.json" 5 "$work/home-tutorial.json"
plan_steps tutorial "$work/board-again.json" "$work/end-again.json" all "$work/end.json"
wait_game home
[ "$(stored home activeLevel)" = 1 ] || { echo "stored level after the tutorial: $(stored home activeLevel)"; exit 1; }
left="$(texts "$work/at-home.json" MessageCanvas Desc)"
[ -z "$left" ] || { echo "messages left on the home screen: $left"; exit 1; }

# 3. The countdown runs out at the second pick; TRY AGAIN.
tutorial_end retry > "$work/retry.json"
cat > "$work/timeout.json" <<'JSON'
[{"expect": {"path": "GameCanvas/Tutorial/Missions/PickSecond", "active": true}},
 {"waitFor": {"path": "GameCanvas/TimeUpPopup", "active": true, "seconds": 60}},
 {"wait": 0.5},
 {"press": "GameCanvas/TimeUpPopup/Panel/RestartButton"},
 {"include": "retry.json"}]
JSON
fresh
RUN_BG=1 run_game timeout "$work/start.json"
plan_steps tutorial "$work/board.json" "$work/steps.json" 5 "$work/timeout.json"
plan_steps tutorial "$work/board-retry.json" "$work/end-retry.json" all "$work/end.json"
wait_game timeout
[ "$(stored timeout activeLevel)" = 1 ] || { echo "stored level after the retried tutorial: $(stored timeout activeLevel)"; exit 1; }
echo "puzzle left home: ok"
