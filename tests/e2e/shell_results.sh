#!/usr/bin/env bash
# A won normal level opens the results screen: it counts the points, shows the grade and then the
# next-level button, which starts the next level. Level 1 has a fixed layout, solved here in four moves
# by tapping the birds through the camera. Screenshots of the results popup go to <build-dir>/screenshots/.
source "$(dirname "$0")/lib/common.sh"
shots="$(shots_dir)"

# Level 1: Branch0 holds sky blue (front) and yellow, Branch1 yellow (front) and sky blue, Branch2 one
# yellow, Branch3 one sky blue. A tap on a bird of the target branch sends the picked bird there.
move() {
  printf ' {"tapObject": "Board/%s"}, {"wait": 0.3}, {"tapObject": "Board/%s"}, {"wait": 2},\n' "$1" "$2"
}

for size in 540x1170 1080x2340; do
  {
    echo '['
    echo ' {"wait": 0.5}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 2},'
    echo ' {"expect": {"path": "GameCanvas/TopBar/LeftBar/LevelRow/LevelText", "field": "Text.text", "equals": "Lv. #1"}},'
    move LeftTree/Branch0/Slot1 RightTree/Branch3/Slot2
    move RightTree/Branch1/Slot1 LeftTree/Branch2/Slot2
    move RightTree/Branch1/Slot2 RightTree/Branch3/Slot2
    move LeftTree/Branch0/Slot2 LeftTree/Branch2/Slot2
    cat <<JSON
 {"wait": 0.5},
 {"expect": {"path": "GameCanvas/ResultsPopup", "active": true}},
 {"expect": {"path": "GameCanvas/ResultsPopup/Panel/NextLevelButton", "active": false}},
 {"expect": {"path": "GameCanvas/ResultsPopup/Panel/ActiveLevelText", "field": "Text.text", "equals": "1"}},
 {"wait": 5},
 {"expect": {"path": "GameCanvas/ResultsPopup/Panel/NextLevelButton", "active": true}},
 {"expect": {"path": "GameCanvas/ResultsPopup/Panel/Grade/GradeRoot", "active": true}},
 {"screenshot": "$shots/results_$size.png"},
 {"dump": "results.json"},
 {"press": "GameCanvas/ResultsPopup/Panel/NextLevelButton"},
 {"wait": 1},
 {"expect": {"path": "GameCanvas/ResultsPopup", "active": false}},
 {"expect": {"path": "GameCanvas/TopBar/LeftBar/LevelRow/LevelText", "field": "Text.text", "equals": "Lv. #2"}},
 {"dump": "next.json"}
]
JSON
  } > "$work/script.json"
  rm -rf "$work/data"
  run_game data "$work/script.json" --seed 1 --set deviceTime=12:00 --screen "$size" --store activeLevel=1

  python3 - "$work/results.json" "$size" "$work/next.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
objs = {o["path"]: o for o in d["objects"]}
def text(p): return objs["GameCanvas/ResultsPopup/Panel/" + p]["components"]["Text"]["text"]
def fail(m): sys.exit(sys.argv[2] + ": " + m)
gm = objs["GameManager"]["components"]["gameManager"]
tap, time_pts = gm["activeScore"], gm["time"] * gm["time"]
total = tap + time_pts
if text("TapPoints") != str(tap): fail("tap points %s, expected %s" % (text("TapPoints"), tap))
if text("TimePoints") != str(time_pts): fail("time points %s, expected %s" % (text("TimePoints"), time_pts))
if text("TotalPoints") != str(total): fail("total %s, expected %s" % (text("TotalPoints"), total))
if tap <= 0: fail("the rows scored nothing")
grade = objs["GameCanvas/ResultsPopup"]["components"]["finish_manager"]["activeGrade"]
want = ("A_plus_plus" if total >= 3000 else "A_plus" if total >= 2500 else "A" if total >= 1000 else
        "B_plus_plus" if total >= 850 else "B_plus" if total >= 700 else "B")
if grade != want: fail("grade %s for %s, expected %s" % (grade, total, want))
n = json.load(open(sys.argv[3]))
if n["store"].get("activeLevel") != 2: fail("stored level %s after level 1" % json.dumps(n["store"].get("activeLevel")))
PY
  [ -s "$shots/results_$size.png" ] || { echo "no results screenshot at $size"; exit 1; }
done
echo "shell results: ok"
