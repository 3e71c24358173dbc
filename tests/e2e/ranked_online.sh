#!/usr/bin/env bash
# Against the development server: a ranked time-out sends status 0; a game that another player finishes
# arrives over the socket at the head of the live feed with the beep; with the server stopped the Ranked
# button brings "Connection Error!" and the home screen stays usable.
source "$(dirname "$0")/lib/common.sh"
planned_play_server --test-faults
GAME_ARGS=(--seed 11 --set httpTimeoutSeconds=5)

player() {  # player NAME: registers a player, prints the id
  devserver_get /users/register username="$1" deviceID="dev-$1" device_Lang=French userPlatform=Linux |
    json_key _id
}
me="$(player Timekeeper)"
rival="$(player Rival)"
store=(--store activeLevel=5 --store userName=Timekeeper --store "userID=$me")

# 1. The countdown runs out in a ranked game: status 0 for that game, and the restart opens a new one
# at the same stored ranked level.
cat > "$work/timeout.json" <<'JSON'
[{"press": "HomeCanvas/Menu/RankedButton"},
 {"waitFor": {"path": "GameCanvas", "active": true}},
 {"wait": 200},
 {"expect": {"path": "GameCanvas/RankedTimeUpPopup", "active": true}},
 {"press": "GameCanvas/RankedTimeUpPopup/Panel/RestartButton"},
 {"waitFor": {"path": "GameManager", "field": "gameManager.isGameFinished", "equals": false}},
 {"waitFor": {"path": "GameManager", "field": "gameManager._isGamePaused", "equals": false}},
 {"expect": {"path": "GameManager", "field": "gameManager.activeLevelNumber", "equals": 3}}]
JSON
run_game timeout "$work/timeout.json" "${store[@]}"
games="$(server_games | grep " $me$")"
[ "$(echo "$games" | sed -n 1p)" = "3 0 $me" ] || { echo "timed-out game: $games"; exit 1; }
[ "$(echo "$games" | wc -l)" = 2 ] || { echo "no new game after the restart: $games"; exit 1; }
echo "$games" | tail -1 | grep -q "^3 0 " || { echo "the restarted game was not given up on quitting: $games"; exit 1; }
[ "$(stored timeout activeRankedLevel)" = missing ] || [ "$(stored timeout activeRankedLevel)" = 3 ] ||
  { echo "ranked level moved on a time-out"; exit 1; }

# Quitting during a running ranked game gives it up too.
cat > "$work/quit.json" <<'JSON'
[{"press": "HomeCanvas/Menu/RankedButton"},
 {"waitFor": {"path": "GameCanvas", "active": true}},
 {"wait": 2}]
JSON
run_game quit "$work/quit.json" "${store[@]}"
sleep 0.5
games="$(server_games | grep " $me$")"
[ "$(echo "$games" | tail -1)" = "3 0 $me" ] || { echo "quit game not given up: $games"; exit 1; }

# A won game whose end request brings no result: the message, and a results popup with only home and
# the next game; home from there shows the home screen.
results=GameCanvas/RankedResultsPopup
cat > "$work/noresult.json" <<JSON
[{"press": "HomeCanvas/Menu/RankedButton"},
 {"waitFor": {"path": "GameCanvas", "active": true}},
 {"wait": 3},
 {"dump": "board.json"},
 {"include": "moves.json"},
 {"waitFor": {"path": "$results/Panel/HomeButton", "active": true, "seconds": 20}},
 {"expect": {"path": "MessageCanvas/PopupMessage(Clone)/Desc", "field": "Text.text", "equals": "Connection Error!"}},
 {"expect": {"path": "$results/Panel/NextLevelButton", "active": true}},
 {"expect": {"path": "$results/Panel/DetailsButton", "active": false}},
 {"expect": {"path": "$results/Panel/RankNumber", "active": false}},
 {"wait": 1},
 {"screenshot": "noresult.png"},
 {"press": "$results/Panel/HomeButton"},
 {"expect": {"path": "HomeCanvas", "active": true}},
 {"expect": {"path": "$results", "active": false}}]
JSON
devserver_fault kind=status code=500 path=/users/endGame count=1
RUN_BG=1 run_game noresult "$work/noresult.json" "${store[@]}"
plan_when_dumped "$work/board.json" "$work/moves.json"
wait_game noresult
[ "$(stored noresult activeRankedLevel)" = 4 ] || { echo "ranked level after the win: $(stored noresult activeRankedLevel)"; exit 1; }

# 2. The rival finishes a game while the home screen is shown: it heads the live feed, with the beep.
feed=HomeCanvas/Menu/LiveFeed/GlobalThreeList
cat > "$work/feed.json" <<JSON
[{"waitFor": {"path": "$feed/GlobalThreeRowTemplate(Clone)", "active": true}},
 {"waitFor": {"path": "HomeCanvas/Menu/LiveFeed/GlobalThreeLoading", "active": false}},
 {"dump": "feed-before.json"},
 {"include": "go.json"},
 {"waitFor": {"path": "$feed/GlobalThreeRowTemplate(Clone)/Name", "field": "Text.text", "equals": "Rival"}},
 {"wait": 0.2},
 {"screenshot": "feed.png"},
 {"dump": "feed-after.json"}]
JSON
# The feed must hold games before the socket can put one in front of them.
for level in 3 4; do
  g="$(devserver_get /users/startGame userID="$me" level=$level | json_key _id)"
  devserver_get /users/endGame gameID="$g" status=1 > /dev/null
done
RUN_BG=1 run_game feed "$work/feed.json" "${store[@]}"
wait_for_file "$work/feed-before.json"
sleep 0.5
g="$(devserver_get /users/startGame userID="$rival" level=7 | json_key _id)"
devserver_get /users/endGame gameID="$g" status=1 > /dev/null
echo '[]' > "$work/go.tmp" && mv "$work/go.tmp" "$work/go.json"
wait_game feed
before="$(texts "$work/feed-before.json" $feed Name | sed -n 1p)"
mapfile -t after < <(texts "$work/feed-after.json" $feed Name)
[ "${after[0]}" = Rival ] || { echo "feed head: ${after[*]}"; exit 1; }
[ "${after[1]}" = "$before" ] || { echo "old head not second: ${after[*]} (before: $before)"; exit 1; }
python3 -c '
import json, sys
a = json.load(open(sys.argv[1])).get("audio", {})
assert "beep" in json.dumps(a), "no beep in " + json.dumps(a)[:400]' "$work/feed-after.json"
grep -q '"completed level <b>7</b> with rank <b>1/1</b>"' "$work/feed-after.json" || { echo "feed row text"; exit 1; }

# 3. No server: the Ranked button brings the message, the home screen stays, a normal game starts.
devserver_stop
cat > "$work/offline.json" <<'JSON'
[{"wait": 1},
 {"press": "HomeCanvas/Menu/RankedButton"},
 {"waitFor": {"path": "MessageCanvas/PopupMessage(Clone)/Desc", "field": "Text.text", "equals": "Connection Error!"}},
 {"expect": {"path": "HomeCanvas", "active": true}},
 {"expect": {"path": "GameCanvas", "active": false}},
 {"screenshot": "offline.png"},
 {"press": "HomeCanvas/Menu/StartButton"},
 {"expect": {"path": "GameCanvas", "active": true}},
 {"expect": {"path": "GameManager", "field": "gameManager.activeLevelNumber", "equals": 5}}]
JSON
run_game offline "$work/offline.json" "${store[@]}"
echo "ranked online: ok"
