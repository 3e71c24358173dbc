#!/usr/bin/env bash
# Ranked games left before their results, against the development server. Won and left at home within
# the completion delay: the end request with status 0 goes first and the completion's status 1 is
# refused, with no message on the home screen, the home screen shows the new ranked level, and the next
# normal game starts with no ranked results over it. Won, and left at home while a slow server has not
# answered yet: the late reply opens nothing over the next game. Won with a result and the server gone
# then: the results popup still leads home.
source "$(dirname "$0")/lib/common.sh"
planned_play_server --test-faults
GAME_ARGS=(--seed 11 --set httpTimeoutSeconds=10 --set adsFailLoads=true)
shots="$(shots_dir)"

me="$(devserver_get /users/register username=Leaver deviceID=dev-leaver device_Lang=English userPlatform=Linux |
  json_key _id)"
store=(--store activeLevel=5 --store userName=Leaver --store "userID=$me")
results=GameCanvas/RankedResultsPopup

cat > "$work/start.json" <<'JSON'
[{"press": "HomeCanvas/Menu/RankedButton"},
 {"waitFor": {"path": "GameCanvas", "active": true}},
 {"wait": 3},
 {"dump": "board.json"},
 {"include": "steps.json"}]
JSON
cat > "$work/home.json" <<'JSON'
[{"press": "GameCanvas/TopBar/PauseButton"},
 {"wait": 0.3},
 {"press": "GameCanvas/PausePopup/Panel/HomeButton"},
 {"expect": {"path": "HomeCanvas", "active": true}}]
JSON
# A normal game from the home screen, uncovered: no ranked results, and the pause button takes taps.
cat > "$work/normal.json" <<JSON
[{"press": "HomeCanvas/Menu/StartButton"},
 {"wait": 1},
 {"expect": {"path": "$results", "active": false}},
 {"expect": {"path": "GameManager", "field": "gameManager.activeLevelNumber", "equals": 5}},
 {"dump": "normal-dump.json"},
 {"press": "GameCanvas/TopBar/PauseButton"},
 {"expect": {"path": "GameCanvas/PausePopup", "active": true}}]
JSON
fresh() { rm -f "$work/board.json" "$work/steps.json"; }
no_messages() {  # no_messages DUMP: no floating message is shown
  local left
  left="$(texts "$1" MessageCanvas Desc)"
  [ -z "$left" ] || { echo "messages shown in $(basename "$1"): $left"; exit 1; }
}
last_game() { server_games | grep " $me$" | tail -1; }

# 1. Fast server.
cat > "$work/fast.json" <<'JSON'
[{"waitFor": {"path": "GameManager", "field": "gameManager.isGameFinished", "equals": true}},
 {"include": "home.json"},
 {"waitFor": {"path": "HomeCanvas/Menu/RankedButton/LevelText", "field": "Text.text", "equals": "Level 4"}},
 {"wait": 1},
 {"dump": "fast-home.json"},
 {"include": "normal.json"}]
JSON
fresh
RUN_BG=1 run_game fast "$work/start.json" "${store[@]}"
plan_steps solve "$work/board.json" "$work/steps.json" cut "$work/fast.json"
wait_game fast
no_messages "$work/fast-home.json"
no_messages "$work/normal-dump.json"
grep -q "Game is already ended" "$work/fast.log" || { echo "the completion's status 1 was not sent"; exit 1; }
[ "$(last_game)" = "3 0 $me" ] || { echo "the game left at home: $(last_game)"; exit 1; }
[ "$(stored fast activeRankedLevel)" = 4 ] || { echo "ranked level: $(stored fast activeRankedLevel)"; exit 1; }

# 2. Slow server: the end request with status 1 is answered after 4 s, when a normal game is running
# (while a request is under way each frame waits for the network, so 10 s of play outlast it).
cat > "$work/slow.json" <<'JSON'
[{"waitFor": {"path": "GameManager", "field": "gameManager.isGameFinished", "equals": true}},
 {"wait": 2},
 {"include": "home.json"},
 {"include": "normal.json"},
 {"press": "GameCanvas/PausePopup/Panel/ContinueButton"},
 {"wait": 10},
 {"expect": {"path": "GameCanvas/RankedResultsPopup", "active": false}},
 {"dump": "slow-after.json"},
 {"press": "GameCanvas/TopBar/PauseButton"},
 {"expect": {"path": "GameCanvas/PausePopup", "active": true}}]
JSON
fresh
devserver_fault kind=slow delayMs=4000 path=/users/endGame count=1
RUN_BG=1 run_game slow "$work/start.json" "${store[@]}"
plan_steps solve "$work/board.json" "$work/steps.json" cut "$work/slow.json"
wait_game slow
grep -q "Game is already ended" "$work/slow.log" || { echo "the slow reply never came"; exit 1; }
no_messages "$work/slow-after.json"

# 3. A win with a result, then the server is gone: NEXT GAME fails, HOME leads home.
cat > "$work/down.json" <<JSON
[{"waitFor": {"path": "$results/Panel/DetailsButton", "active": true, "seconds": 20}},
 {"expect": {"path": "$results/Panel/HomeButton", "active": true}},
 {"expect": {"path": "$results/Panel/NextLevelButton", "active": true}},
 {"screenshot": "$shots/ranked_results_home.png"},
 {"include": "stopped.json"},
 {"press": "$results/Panel/NextLevelButton"},
 {"waitFor": {"path": "MessageCanvas/PopupMessage(Clone)/Desc", "field": "Text.text", "equals": "Connection Error!"}},
 {"press": "$results/Panel/HomeButton"},
 {"expect": {"path": "HomeCanvas", "active": true}},
 {"expect": {"path": "$results", "active": false}},
 {"press": "HomeCanvas/Menu/StartButton"},
 {"wait": 1},
 {"expect": {"path": "$results", "active": false}}]
JSON
fresh
rm -f "$work/stopped.json" "$shots/ranked_results_home.png"
RUN_BG=1 run_game down "$work/start.json" "${store[@]}"
plan_steps solve "$work/board.json" "$work/steps.json" all "$work/down.json"
wait_for_file "$shots/ranked_results_home.png" || { wait_game down; exit 1; }
devserver_stop
echo '[]' > "$work/stopped.json.tmp" && mv "$work/stopped.json.tmp" "$work/stopped.json"
wait_game down
echo "ranked left home: ok"
