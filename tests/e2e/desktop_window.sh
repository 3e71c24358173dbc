#!/usr/bin/env bash
# The real window under Xvfb, played with X mouse clicks. Levels 1 to 3 are won in one run; each is
# resized mid-game (to 1200x800, to 768x1024, back to 540x1170), shot, and left through NEXT LEVEL,
# clicked where the letterboxed game shows the button. A headless run with the same seed and the same
# moves first dumps each board and results screen, from which the clicks are planned. Then the window
# is destroyed from outside (xdotool windowclose): the game ends as on a close request, with status 0.
source "$(dirname "$0")/lib/common.sh"
for tool in Xvfb xdotool xwd; do
  command -v "$tool" >/dev/null || { echo "desktop window: $tool is missing (run scripts/bootstrap)"; exit 1; }
done
planned_play_server
GAME_ARGS=(--seed 11 --store userName=Tester --store userID=e2e-user --store activeLevel=1 --set adsFailLoads=true
  --set deviceTime=10:30 --set "gameServerUrl=$DEVSERVER_URL" --set "socketUrl=$DEVSERVER_SOCKET_URL"
  --set "remoteConfigUrl=$DEVSERVER_URL/remote-config")
shots="$(shots_dir)"
clicks() { python3 "$E2E_LIB/clicks.py" "$@"; }
next=GameCanvas/ResultsPopup/Panel/NextLevelButton

# The planning run: the same start, moves and buttons as the window will get.
{
  echo '[{"wait": 0.5}, {"dump": "home.json"}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 3}'
  for level in 1 2 3; do
    echo ", {\"dump\": \"board$level.json\"}, {\"include\": \"moves$level.json\"}, {\"wait\": 2.5}"
    echo ", {\"expect\": {\"path\": \"GameCanvas/ResultsPopup\", \"active\": true}}"
    echo ", {\"waitFor\": {\"path\": \"$next\", \"active\": true}}, {\"wait\": 0.5}"
    echo ", {\"dump\": \"results$level.json\"}, {\"press\": \"$next\"}, {\"wait\": 3}"
  done
  echo ']'
} > "$work/planning.json"
RUN_BG=1 run_game planning "$work/planning.json"
for level in 1 2 3; do
  plan_when_dumped "$work/board$level.json" "$work/moves$level.json" || { tail -20 "$work/planning.log"; exit 1; }
done
wait_game planning

xvfb_start 2000x2200

"$game" --data-dir "$work/window" "${GAME_ARGS[@]}" > "$work/window.log" 2>&1 &
pid=$!
_e2e_bg_pids+=("$pid")
game_window "$work/window.log"
sleep 1

size() { xdotool getwindowgeometry --shell "$win" | python3 -c 'import sys; d=dict(l.strip().split("=") for l in sys.stdin); print(d["WIDTH"], d["HEIGHT"])'; }
# Clicks a point given in game pixels (origin top left) wherever the window shows it now.
click() {
  local at
  at="$(clicks window "$1" "$2" $(size) 540 1170)"
  xdotool mousemove --window "$win" $at click 1
}
shot() {
  xwd -id "$win" -silent > "$work/$1.xwd"
  python3 "$E2E_LIB/xwd2png.py" "$work/$1.xwd" "$shots/desktop_$1.png"
}
resize() {
  xdotool windowsize "$win" "$1" "$2"
  sleep 1
  [ "$(size)" = "$1 $2" ] || { echo "the window is $(size), not $1 $2"; exit 1; }
}

# Waits (up to a minute) until the game has logged LINE at least N times.
logged() {
  local i
  for ((i = 0; i < 600; i++)); do
    [ "$(grep -cx "$1" "$work/window.log" || true)" -ge "$2" ] && return 0
    sleep 0.1
  done
  tail -20 "$work/window.log"
  echo "the game did not log \"$1\" $2 times"
  exit 1
}

click $(clicks button "$work/home.json" HomeCanvas/Menu/StartButton)
logged "starting level .*" 1
sleep 3
sizes=("1200 800" "768 1024" "540 1170")
for level in 1 2 3; do
  mapfile -t points < <(clicks moves "$work/board$level.json" "$work/moves$level.json")
  for ((m = 0; m < ${#points[@]}; m += 2)); do
    click ${points[m]}
    sleep 0.2
    click ${points[m + 1]}
    sleep 1.3
    if [ "$m" = 0 ]; then
      resize ${sizes[level - 1]}
      shot "level${level}_${sizes[level - 1]/ /x}"
    fi
  done
  sleep 6.5
  shot "results${level}_${sizes[level - 1]/ /x}"
  click $(clicks button "$work/results$level.json" "$next")
  logged "starting level .*" "$((level + 1))"
  sleep 3
done
shot "level4_540x1170"

close_window "$pid" "$work/window.log"
if grep -q "X Error" "$work/window.log"; then grep -A5 "X Error" "$work/window.log"; exit 1; fi
got="$(stored window activeLevel)"
[ "$got" = 4 ] || { echo "stored level after the window run is $got, expected 4"; exit 1; }
echo "desktop window: ok"
