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

# At speed 1 the sky keeps the player's time, at 16:00 too, whatever the frame time; a speed that is no
# usable number is refused with a warning and the clock runs at 1.
clock_after() {  # clock_after NAME DT SECONDS [options]: sky hours past 16:00, in seconds
  local name="$1" dt="$2" seconds="$3"
  shift 3
  echo "[{\"wait\": $seconds}, {\"dump\": \"$name.json\"}]" > "$work/$name-steps.json"
  run_game "$name" "$work/$name-steps.json" --seed 4 --dt "$dt" --set deviceTime=16:00 "$@"
  python3 -c '
import json, sys
sky = [o for o in json.load(open(sys.argv[1]))["objects"] if "WeatherSphere" in o["components"]][0]
print((sky["components"]["WeatherSphere"]["timeOfDay"] - 16) * 3600)' "$work/$name.json"
}
within() {  # within MEASURED EXPECTED: 0.1% apart at most
  python3 -c 'import sys; m, e = map(float, sys.argv[1:]); sys.exit(abs(m - e) > e * 0.001)' "$1" "$2" ||
    { echo "sky clock moved $1 s, expected $2 s"; exit 1; }
}
within "$(clock_after c60 0.0166666667 600 --set skyClockSpeed=1)" 600
within "$(clock_after c1000 0.001 10 --set skyClockSpeed=1)" 10
within "$(clock_after cnan 0.0333333333 120 --set skyClockSpeed=nan)" 120
grep -q "The setting skyClockSpeed must be a number from 0 to 86400; using 1." "$work/cnan/game.log"
echo "ambience day-night: ok"
