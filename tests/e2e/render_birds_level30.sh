#!/usr/bin/env bash
# Level 30's board (nine kinds of bird) by day, at night and in a storm, at a phone's, a large phone's
# and a tablet's screen size; the screenshots stay under <build>/screenshots for a look by eye.
source "$(dirname "$0")/lib/common.sh"
shots="$(shots_dir)"

# Seeds 1 and 4 draw clear weather, seed 16 a storm (on the hour the weather is drawn again).
conditions=("day 1 12:30 0" "night 4 22:00 0" "storm 16 12:30 1")
for size in 540x1170 1080x2340 768x1024; do
  for c in "${conditions[@]}"; do
    read -r name seed time rain <<< "$c"
    run="$name-$size"
    cat > "$work/$run.json" <<JSON
[{"frames": 10},
 {"press": "HomeCanvas/Menu/StartButton"},
 {"wait": 4},
 {"expect": {"path": "Sky", "field": "SkyRenderer.rain", "equals": $rain}},
 {"screenshot": "$shots/level30-$run.png"}]
JSON
    run_game "$run" "$work/$run.json" --seed "$seed" --screen "$size" --set "deviceTime=$time" \
      --store userName=Ann --store userID=u1 --store activeLevel=30
    [ -s "$shots/level30-$run.png" ] || { echo "no screenshot for $run"; exit 1; }
  done
done
grep -q "Night Active" "$work/night-540x1170.log"
echo "render birds level 30: ok"
