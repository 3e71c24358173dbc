#!/usr/bin/env bash
# The window destroyed from outside (xdotool windowclose) while the game draws every frame: the home
# screen under snow, whose flakes move each frame. The game ends with status 0 each time, as on a close
# request: neither the graphics driver nor SDL trips over what X can no longer say of a window that is gone.
source "$(dirname "$0")/lib/common.sh"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "desktop destroyed: $tool is missing (run scripts/bootstrap)"; exit 1; }
done
args=(--seed 3 --screen 540x1170 --set deviceTime=12:30 --store userName=Ann --store userID=u1
  --store activeLevel=35 --set adsFailLoads=true --set gameServerUrl=http://127.0.0.1:9
  --set remoteConfigUrl=http://127.0.0.1:9/rc)
xvfb_start 700x1300
for run in 1 2 3 4 5 6; do
  rm -rf "$work/data"
  "$game" --data-dir "$work/data" "${args[@]}" > "$work/run$run.log" 2>&1 &
  pid=$!
  _e2e_bg_pids+=("$pid")
  game_window "$work/run$run.log"
  # Each run closes at another moment, from just after the window shows to well into the level.
  sleep "$((run % 2)).$((run * 13 % 10))"
  close_window "$pid" "$work/run$run.log"
done
echo "desktop destroyed mid-frame: ok"
