#!/usr/bin/env bash
# A won normal level opens the results screen: it counts the points, shows the grade and then the
# next-level button, which starts the next level. Level 1 has a fixed layout, solved here in four moves
# by tapping the birds through the camera. Screenshots of the results popup go to <build-dir>/screenshots/.
set -euo pipefail
game="$1"
build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/screenshots"
shots="$(cd "$build/screenshots" && pwd)"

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
  "$game" --headless --data-dir "$work/data" --seed 1 --set deviceTime=12:00 --screen "$size" --store activeLevel=1 --script "$work/script.json"

  node -e '
    const fs = require("fs");
    const d = JSON.parse(fs.readFileSync(process.argv[1]));
    const at = p => d.objects.find(o => o.path === p);
    const text = p => at("GameCanvas/ResultsPopup/Panel/" + p).components.Text.text;
    const gm = at("GameManager").components.gameManager;
    const tap = gm.activeScore, timePts = gm.time * gm.time, total = tap + timePts;
    const fail = m => { console.error(process.argv[2] + ": " + m); process.exit(1); };
    if (text("TapPoints") !== String(tap)) fail("tap points " + text("TapPoints") + ", expected " + tap);
    if (text("TimePoints") !== String(timePts)) fail("time points " + text("TimePoints") + ", expected " + timePts);
    if (text("TotalPoints") !== String(total)) fail("total " + text("TotalPoints") + ", expected " + total);
    if (tap <= 0) fail("the rows scored nothing");
    const grade = at("GameCanvas/ResultsPopup").components.finish_manager.activeGrade;
    const want = total >= 3000 ? "A_plus_plus" : total >= 2500 ? "A_plus" : total >= 1000 ? "A" :
                 total >= 850 ? "B_plus_plus" : total >= 700 ? "B_plus" : "B";
    if (grade !== want) fail("grade " + grade + " for " + total + ", expected " + want);
    const n = JSON.parse(fs.readFileSync(process.argv[3]));
    if (n.store.activeLevel !== 2) fail("stored level " + JSON.stringify(n.store.activeLevel) + " after level 1");
  ' "$work/results.json" "$size" "$work/next.json"
  [ -s "$shots/results_$size.png" ] || { echo "no results screenshot at $size"; exit 1; }
done
echo "shell results: ok"
