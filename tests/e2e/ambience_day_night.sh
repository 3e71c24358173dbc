#!/usr/bin/env bash
# A sky day in fast motion: the night light and the bloom follow the clock.
source "$(dirname "$0")/lib/common.sh"

# 20:00 is day whatever the weather; an hour later it is night.
cat > "$work/evening.json" <<'JSON'
[{"wait": 0.5},
 {"expect": {"path": "Ambience/NightLight", "field": "Light.enabled", "equals": false}},
 {"wait": 1.5},
 {"expect": {"path": "Ambience/NightLight", "field": "Light.enabled", "equals": true}},
 {"expect": {"path": "NightBloomVolume(Clone)", "active": true}}]
JSON
run_game d1 "$work/evening.json" --seed 4 --set deviceTime=20:00 --set skyClockSpeed=3600

# Started at night, the bloom is there at once; by 9:50 it is day again.
cat > "$work/morning.json" <<'JSON'
[{"wait": 0.3},
 {"expect": {"path": "NightBloomVolume(Clone)", "active": true}},
 {"wait": 5.5},
 {"expect": {"path": "Ambience/NightLight", "field": "Light.enabled", "equals": false}}]
JSON
run_game d2 "$work/morning.json" --seed 4 --set deviceTime=04:50 --set skyClockSpeed=3600
grep -q "Day Active" "$work/d2/game.log"
grep -q "Custom Time Set Hour : 4 Minutes : 50" "$work/d2/game.log"
echo "ambience day-night: ok"
