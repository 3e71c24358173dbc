#!/usr/bin/env bash
# Two instances of the game on one development server: each registers, wins a ranked game of level 3,
# and ranks against the other; the first sees the second's finished game arrive in its live feed.
source "$(dirname "$0")/lib/common.sh"
planned_play_server --test-faults
GAME_ARGS=(--seed 11 --set httpTimeoutSeconds=5)

results=GameCanvas/RankedResultsPopup
feedHead="HomeCanvas/Menu/LiveFeed/GlobalThreeList/GlobalThreeRowTemplate(Clone)/Name"
# play NAME: a first start, a ranked win, home, then the steps of NAME-go.json (written by this script).
script() {
  cat > "$work/$1.json" <<JSON
[{"waitFor": {"path": "HomeCanvas/FirstRunName/NameDialog", "active": false}},
 {"press": "HomeCanvas/Menu/RankedButton"},
 {"waitFor": {"path": "GameCanvas", "active": true}},
 {"wait": 3},
 {"dump": "$1-board.json"},
 {"include": "$1-moves.json"},
 {"waitFor": {"path": "$results/Panel/DetailsButton", "active": true, "seconds": 20}},
 {"dump": "$1-results.json"},
 {"press": "$results/Panel/NextLevelButton"},
 {"waitFor": {"path": "$results", "active": false}},
 {"press": "GameCanvas/TopBar/PauseButton"},
 {"wait": 0.5},
 {"press": "GameCanvas/PausePopup/Panel/HomeButton"},
 {"waitFor": {"path": "HomeCanvas/Menu/LiveFeed/GlobalThreeLoading", "active": false}},
 {"include": "$1-go.json"},
 {"dump": "$1-home.json"}]
JSON
}
script a
script b
RUN_BG=1 run_game a "$work/a.json" --store activeLevel=5
pid_a=$GAME_PID
plan_when_dumped "$work/a-board.json" "$work/a-moves.json"
wait_for_file "$work/a-results.json"
RUN_BG=1 run_game b "$work/b.json" --store activeLevel=5 --seed 12
pid_b=$GAME_PID
plan_when_dumped "$work/b-board.json" "$work/b-moves.json"
wait_for_file "$work/b-results.json"
sleep 1
name_b="$(stored b userName)"
name_a="$(stored a userName)"
[ "$name_a" != "$name_b" ] || { echo "both instances registered as $name_a"; exit 1; }
# A's home screen waits for B's game over the socket; B's home shows its own game at the head.
echo "[{\"waitFor\": {\"path\": \"$feedHead\", \"field\": \"Text.text\", \"equals\": \"$name_b\"}}]" > "$work/go.tmp"
mv "$work/go.tmp" "$work/a-go.json"
echo "[{\"waitFor\": {\"path\": \"$feedHead\", \"field\": \"Text.text\", \"equals\": \"$name_b\"}}]" > "$work/go.tmp"
mv "$work/go.tmp" "$work/b-go.json"
GAME_PID=$pid_a wait_game a
GAME_PID=$pid_b wait_game b

# B ranks against A on level 3: two players.
[ "$(field "$work/b-results.json" $results/Panel/TotalPlayers animatedNumber._value)" = 2 ] ||
  { echo "B's players: $(field "$work/b-results.json" $results/Panel/TotalPlayers animatedNumber._value)"; exit 1; }
[ "$(field "$work/a-results.json" $results/Panel/TotalPlayers animatedNumber._value)" = 1 ] || { echo "A's players"; exit 1; }
# A's feed, which held only A's game, now shows B's in its place.
mapfile -t feed_a < <(texts "$work/a-home.json" HomeCanvas/Menu/LiveFeed/GlobalThreeList Name)
[ "${feed_a[*]}" = "$name_b" ] || { echo "A's feed: ${feed_a[*]}"; exit 1; }
# The per-game ranking of A's won game now holds both players.
id_a="$(stored a userID)"
game_a="$(python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
print(next(g["_id"] for g in d["games"] if g["userID"] == sys.argv[2] and g["status"] == 1))' "$DEVSERVER_DATA/db.json" "$id_a")"
players="$(devserver_get /users/getGameRankUsers gameID="$game_a" | python3 -c 'import json,sys; print(sorted(r["userID"]["username"] for r in json.load(sys.stdin)))')"
[ "$players" = "$(python3 -c 'import sys; print(sorted(sys.argv[1:]))' "$name_a" "$name_b")" ] || { echo "A's ranking: $players"; exit 1; }
echo "two players: ok ($name_a, $name_b)"
