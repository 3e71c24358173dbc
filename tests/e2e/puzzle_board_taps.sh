#!/usr/bin/env bash
# What the board does with taps on a phone. Behind the pause popup and behind the time-up popup of level
# 30, taps on front birds and other branches (none of them on a popup button) move no bird, though the
# same taps move birds in the open. Level 3 played openly is won, each pick plays the bird kind's chirp,
# and a combo's popup stands over the row's middle bird, where that bird's "+50" appeared.
source "$(dirname "$0")/lib/common.sh"
planned_play_server
GAME_ARGS=(--seed 11 --store userName=Tester --store userID=e2e-user --set adsFailLoads=true)

cat > "$work/start.json" <<'JSON'
[{"wait": 0.5}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 3}]
JSON

# 1. Behind popups, at level 30 (27 birds: 189 seconds on the clock).
join_steps "$work/start.json" <(echo '[{"dump": "board30.json"},
  {"press": "GameCanvas/TopBar/PauseButton"}, {"wait": 0.5}, {"dump": "pause30.json"},
  {"press": "GameCanvas/PausePopup/Panel/ContinueButton"}, {"wait": 190},
  {"expect": {"path": "GameCanvas/TimeUpPopup", "active": true}}, {"dump": "timeup30.json"}]') > "$work/look30.json"
run_game look30 "$work/look30.json" --store activeLevel=30
python3 "$E2E_LIB/outside.py" "$work/pause30.json" GameCanvas/PausePopup > "$work/taps-pause.json"
python3 "$E2E_LIB/outside.py" "$work/timeup30.json" GameCanvas/TimeUpPopup > "$work/taps-timeup.json"
join_steps "$work/start.json" "$work/taps-pause.json" <(echo '[{"wait": 1}, {"dump": "open30.json"}]') > "$work/open.json"
run_game open30 "$work/open.json" --store activeLevel=30
join_steps "$work/start.json" <(echo '[{"press": "GameCanvas/TopBar/PauseButton"}, {"wait": 0.5}]') \
  "$work/taps-pause.json" <(echo '[{"wait": 1}, {"dump": "paused30.json"},
  {"expect": {"path": "GameCanvas/PausePopup", "active": true}}]') > "$work/paused.json"
run_game paused30 "$work/paused.json" --store activeLevel=30
join_steps "$work/start.json" <(echo '[{"wait": 190}]') "$work/taps-timeup.json" <(echo '[{"wait": 3},
  {"dump": "timedout30.json"}, {"expect": {"path": "GameCanvas/TimeUpPopup", "active": true}},
  {"expect": {"path": "GameCanvas/ResultsPopup", "active": false}}]') > "$work/timeup.json"
run_game timeup30 "$work/timeup.json" --store activeLevel=30
[ "$(stored timeup30 activeLevel)" = 30 ] || { echo "taps after the time-out changed the stored level"; exit 1; }

python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
def objects(name):
    return {o["path"]: o for o in json.load(open(os.path.join(work, name)))["objects"]}
def slots(objs):
    return {p: (o["components"]["landingSlot"]["activeBird"] or {}).get("id")
            for p, o in objs.items() if "landingSlot" in o["components"] and o["activeInHierarchy"]}
board = slots(objects("board30.json"))
for name in ("taps-pause.json", "taps-timeup.json"):
    taps = json.load(open(os.path.join(work, name)))
    assert len(taps) >= 9, "%s: only %d taps clear of the popup's buttons" % (name, len(taps))
assert slots(objects("open30.json")) != board, "the taps move no bird even without a popup"
for run in ("paused30.json", "timedout30.json"):
    after = objects(run)
    assert slots(after) == board, run + ": a tap behind the popup moved a bird"
    gm = after["GameManager"]["components"]["gameManager"]
    assert gm["releasedBirds"] == [] and not gm["isGameFinished"], run
PY

# 2. Level 3 played openly.
join_steps "$work/start.json" <(echo '[{"dump": "board.json"}]') > "$work/look.json"
run_game look "$work/look.json" --store activeLevel=3
plan solve "$work/board.json" > "$work/moves.json"
# The planned moves with a dump after each, so that short-lived popups are caught.
python3 - "$work/moves.json" > "$work/moves-dumped.json" <<'PY'
import json, sys
moves = json.load(open(sys.argv[1]))
out = []
for i in range(0, len(moves), 3):
    out += moves[i:i + 3] + [{"dump": "move%02d.json" % (i // 3)}]
print(json.dumps(out))
PY
join_steps "$work/start.json" "$work/moves-dumped.json" <(echo '[{"wait": 2.5},
  {"expect": {"path": "GameCanvas/ResultsPopup", "active": true}}]') > "$work/win.json"
run_game win "$work/win.json" --store activeLevel=3
[ "$(stored win activeLevel)" = 4 ] || { echo "the open game was not won"; exit 1; }

python3 - "$work" <<'PY'
import glob, json, os, sys
work = sys.argv[1]
def objects(name):
    return {o["path"]: o for o in json.load(open(os.path.join(work, name)))["objects"]}
# Every pick played a chirp from the picked bird, the same one for every bird of a kind.
last = sorted(glob.glob(os.path.join(work, "move[0-9][0-9].json")))[-1]
played = json.load(open(last))["audio"]["played"]
picks = [p for p in played if p["source"].startswith("Bird")]
moves = len(glob.glob(os.path.join(work, "move[0-9][0-9].json")))
assert len(picks) == moves, "%d bird sounds for %d picks: %s" % (len(picks), moves, json.dumps(played)[:600])
by_kind = {}
for p in picks:
    assert p["clip"].startswith("chirp") and p["source"].endswith("/Voice"), p
    by_kind.setdefault(p["source"].split("(Clone)")[0], set()).add(p["clip"])
assert all(len(c) == 1 for c in by_kind.values()), "a kind with two chirps: %s" % by_kind

# Combo popups stand where the middle bird's "+50" popup appeared in the same frame.
combos = 0
for name in sorted(glob.glob(os.path.join(work, "move[0-9][0-9].json"))):
    objs = json.load(open(name))["objects"]
    pops = [o for o in objs if o["name"] == "ScoreEffect(Clone)" and o["activeInHierarchy"]]
    def child(o, n):
        return next(c for c in objs if c["path"] == o["path"] + "/" + n)
    for o in pops:
        combo = child(o, "ComboText")
        if not combo["activeInHierarchy"]:
            continue
        combos += 1
        where = o["components"]["RectTransform"]["anchoredPosition"]
        assert where != [0.0, 0.0], "%s: %s at the canvas centre" % (name, combo["components"]["Text"]["text"])
        plus = [p["components"]["RectTransform"]["anchoredPosition"] for p in pops
                if p is not o and child(p, "ScoreText")["components"]["Text"]["text"] == "+50"]
        assert any(abs(a[0] - where[0]) < 1 and abs(a[1] - where[1]) < 1 for a in plus), \
            "%s: combo popup at %s, the row's +50 popups at %s" % (name, where, plus)
assert combos > 0, "the planned game made no combo"
print("combo popups checked:", combos)
PY
echo "puzzle board taps: ok"
