#!/usr/bin/env bash
# Level 30 with a bird of every kind picked in turn, at a phone's, a large phone's and a tablet's screen
# size: each pick shows its selection outline in a screenshot under <build>/screenshots, for a look by
# eye, and lets go again. Only the front bird of a branch can be picked, so a kind with none at a front
# is brought there first (lib/plan.py select).
source "$(dirname "$0")/lib/common.sh"
shots="$(shots_dir)"

for size in 540x1170 1080x2340 768x1024; do
  cat > "$work/$size.json" <<JSON
[{"frames": 10},
 {"press": "HomeCanvas/Menu/StartButton"},
 {"wait": 4},
 {"dump": "board-$size.json"},
 {"include": "select-$size.json"}]
JSON
  RUN_BG=1 run_game "$size" "$work/$size.json" --seed 1 --screen "$size" --set deviceTime=12:30 \
    --store userName=Ann --store userID=u1 --store activeLevel=30
  wait_for_file "$work/board-$size.json"
  until python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$work/board-$size.json" 2>/dev/null; do sleep 0.1; done
  plan select "$work/board-$size.json" "$shots/selection-$size" "$work/select-$size.json"
  wait_game "$size"
  for kind in yellow orange vermilion skyblue green blue purple white black; do
    [ -s "$shots/selection-$size-$kind.png" ] || { echo "no screenshot of a picked $kind bird at $size"; exit 1; }
  done
done
echo "render selection level 30: ok"
