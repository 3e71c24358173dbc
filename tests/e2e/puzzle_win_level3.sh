#!/usr/bin/env bash
# Level 3 won by taps through the camera ray: the board is read from a dump, the moves are planned,
# and a second run with the same seed replays the start and taps the plan; the results screen opens
# and the stored level rises to 4.
source "$(dirname "$0")/puzzle/common.sh"

cat > "$work/start.json" <<'JSON'
[{"wait": 0.5}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 3}]
JSON
join_steps "$work/start.json" <(echo '[{"dump": "board.json"}]') > "$work/look.json"
run_game "$work/look" "$work/look.json" --store activeLevel=3
python3 "$here/plan.py" solve "$work/board.json" > "$work/moves.json"

cat > "$work/end.json" <<'JSON'
[{"wait": 2.5},
 {"expect": {"path": "GameCanvas/ResultsPopup", "active": true}},
 {"expect": {"path": "GameManager", "field": "gameManager.isGameFinished", "equals": true}},
 {"dump": "end.json"}]
JSON
join_steps "$work/start.json" "$work/moves.json" "$work/end.json" > "$work/win.json"
run_game "$work/win" "$work/win.json" --store activeLevel=3
level="$(stored "$work/win" activeLevel)"
[ "$level" = 4 ] || { echo "stored level after the win is $level, expected 4"; exit 1; }
echo "puzzle win level 3: ok ($(($(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$work/moves.json") / 3)) moves)"
