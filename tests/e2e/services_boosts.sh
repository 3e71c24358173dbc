#!/usr/bin/env bash
# The three boosts of a level each paid through the ad canvas, headless: press the boost, wait out the
# ad, press its close button; then the analytics lines of the session are checked one by one.
source "$(dirname "$0")/lib/common.sh"

boost() {
  cat <<JSON
  {"press": "GameCanvas/BottomBar/Buttons/$1"}, {"wait": 0.3},
  {"expect": {"path": "AdCanvas", "active": true}},
  {"wait": 1.2}, {"press": "AdCanvas/Panel/CloseButton"}, {"wait": 0.5},
JSON
}
{
  echo '[{"wait": 1}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 0.5},'
  boost ShuffleButton
  boost AddBranchButton
  boost AddTimeButton
  echo '{"dump": "state.json"}]'
} > "$work/script.json"

run_game data "$work/script.json" --seed 1 --store activeLevel=3 --store userName=E2E --store userID=e2e \
  --set adsRewardedSeconds=1 --set adsLoadSeconds=0.2 --set remoteConfigUrl=

python3 - "$work/data/analytics.jsonl" "$work/state.json" "$work/data/game.log" <<'PY'
import json, sys
calls = [json.loads(l) for l in open(sys.argv[1])]
def design(e): return {"sdk": "progression", "call": "design", "event": e}
def button(n): return {"sdk": "events", "call": "event", "name": "button_pressed",
                       "params": [{"name": "buttonName", "value": n}]}
expected = [
    {"sdk": "progression", "call": "initialize"},
    {"sdk": "progression", "call": "progression", "status": "Start", "progression": "3"},
    {"sdk": "events", "call": "event", "name": "game_start",
     "params": [{"name": "levelNO", "value": 3}, {"name": "isRanked", "value": "false"}]},
    button("ShuffleBranch"), design("shuffleClicked:3"),
    button("AddBranch"), design("addBranchClicked:3"),
    button("Extra45SecTime"), design("addTime:3"),
]
if calls != expected:
    sys.exit("analytics lines differ:\n" + "\n".join(json.dumps(c) for c in calls))
state = json.load(open(sys.argv[2]))
gm = next(o for o in state["objects"] if o["path"] == "GameManager")["components"]["gameManager"]
assert gm["shuffleActive"] is True, "the shuffle reward enters shuffle mode"
assert gm["_isGamePaused"] is False, "the countdown runs again after the rewards"
log = open(sys.argv[3]).read()
for line in ("Shuffle Reward Given", "Branch Reward Given", "Time Added"):
    assert log.count(line) == 1, line
assert not any(o["path"].startswith("AdCanvas") for o in state["objects"]), "the ad canvas is closed"
PY
echo "services boosts: ok"
