#!/usr/bin/env bash
# The tall layout on tablets (768x1024, 1536x2048): at level 30 both bottom bars are shown as one bar
# below every branch; at level 20 the extra-branch boost moves the trees down to the tall layout, the
# landed birds move with their slots and only the tablet bar is shown. A phone at level 30 keeps the
# ordinary layout with its one bar. Screenshots of each go to the build's screenshots folder.
source "$(dirname "$0")/lib/common.sh"
planned_play_server
shots="$(shots_dir)"
GAME_ARGS=(--seed 5 --store userName=Tester --store userID=e2e-user --set adsRewardedSeconds=1
  --set adsLoadSeconds=0.2)
view() { python3 "$E2E_LIB/board_view.py" "$@"; }

for screen in 768x1024 1536x2048; do
  cat > "$work/l30.json" <<JSON
[{"wait": 0.5}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 3},
 {"dump": "l30-$screen.json"}, {"screenshot": "$shots/tall-level30-$screen.png"}]
JSON
  run_game l30-$screen "$work/l30.json" --screen $screen --store activeLevel=30
  view bars "$work/l30-$screen.json" BottomBar IPadBottomBar
  view landed "$work/l30-$screen.json"

  cat > "$work/l20.json" <<JSON
[{"wait": 0.5}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 3}, {"dump": "l20-$screen.json"},
 {"press": "GameCanvas/BottomBar/Buttons/AddBranchButton"}, {"wait": 0.3},
 {"expect": {"path": "AdCanvas", "active": true}},
 {"wait": 1.2}, {"press": "AdCanvas/Panel/CloseButton"}, {"wait": 1},
 {"dump": "boost-$screen.json"}, {"screenshot": "$shots/tall-boost-$screen.png"}]
JSON
  run_game l20-$screen "$work/l20.json" --screen $screen --store activeLevel=20
  view bars "$work/l20-$screen.json" BottomBar
  view bars "$work/boost-$screen.json" IPadBottomBar
  view landed "$work/boost-$screen.json"
  tree_y() { field "$1" "LeftTree(Clone)" Transform.localPosition | python3 -c 'import json,sys; print(json.load(sys.stdin)[1])'; }
  [ "$(tree_y "$work/boost-$screen.json")" != "$(tree_y "$work/l20-$screen.json")" ] ||
    { echo "$screen: the ninth branch did not move the trees to the tall layout"; exit 1; }
done

cat > "$work/phone.json" <<JSON
[{"wait": 0.5}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 3},
 {"dump": "phone.json"}, {"screenshot": "$shots/tall-level30-540x1170.png"}]
JSON
run_game phone "$work/phone.json" --screen 540x1170 --store activeLevel=30
view bars "$work/phone.json" BottomBar
echo "puzzle tall layout: ok"
