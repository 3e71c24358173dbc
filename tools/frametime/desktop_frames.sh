#!/usr/bin/env bash
# Frame times of the desktop window under Xvfb on the game screen of a stored level, for one or more
# game binaries run one after another in the same session (compare builds side by side):
#
#   tools/frametime/desktop_frames.sh [-s WxH] [-l LEVEL] [-t SECONDS] [-r ROUNDS] GAME...
#
# Each game opens a WxH window (default 1080x2340), starts the level (default 35) from the home screen
# and is timed for SECONDS (default 20) after the board has settled; ROUNDS (default 1) alternates the
# games that many times. Frames are timed by a preloaded library (frametime.cpp) that notes the end of
# each buffer swap and of each pause of the frame-rate cap. Prints per run the median and 95th percentile
# of a frame's work and of the swap alone, the worst frame, and how many frames went over 33.3 and
# 16.7 ms; keeps each run's log and a shot of its last frame in FRAMETIME_KEEP (a folder) when set.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
lib="$here/../../tests/e2e/lib"
size=1080x2340 level=35 seconds=20 rounds=1
while getopts s:l:t:r: opt; do
  case "$opt" in
    s) size="$OPTARG" ;;
    l) level="$OPTARG" ;;
    t) seconds="$OPTARG" ;;
    r) rounds="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { sed -n '2,12p' "$0"; exit 2; }
for tool in Xvfb xdotool xwd python3 c++; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done
# The end-to-end library's $work folder, its cleanup at exit, its X server and its window wait.
source "$lib/common.sh"

c++ -std=c++20 -O2 -shared -fPIC -o "$work/frametime.so" "$here/frametime.cpp" -ldl
w="${size%x*}" h="${size#*x}"
args=(--seed 3 --store userName=Ann --store userID=u1 --store "activeLevel=$level" --set adsFailLoads=true
  --set deviceTime=12:30 --set gameServerUrl=http://127.0.0.1:9 --set remoteConfigUrl=http://127.0.0.1:9/rc)

xvfb_start "$((w + 64))x$((h + 64))"

run() {
  local game="$1" name="$2"
  # Where the start button is, from a headless run of the same game at the same size.
  echo '[{"wait": 0.5}, {"dump": "'"$work/home.json"'"}]' > "$work/home-steps.json"
  "$game" --headless --screen "$size" --data-dir "$work/home-data" --script "$work/home-steps.json" \
    "${args[@]}" > "$work/home.log" 2>&1 || { tail "$work/home.log"; exit 1; }
  rm -rf "$work/data"
  FRAMETIME_LOG="$work/$name.log" LD_PRELOAD="$work/frametime.so" \
    "$game" --screen "$size" --data-dir "$work/data" "${args[@]}" > "$work/$name.out" 2>&1 &
  local pid=$!
  _e2e_bg_pids+=("$pid")
  game_window "$work/$name.out"
  sleep 2
  local geo at
  geo="$(xdotool getwindowgeometry --shell "$win" | python3 -c \
    'import sys; d=dict(l.strip().split("=") for l in sys.stdin); print(d["WIDTH"], d["HEIGHT"])')"
  at="$(python3 "$lib/clicks.py" window $(python3 "$lib/clicks.py" button "$work/home.json" \
    HomeCanvas/Menu/StartButton) $geo "$w" "$h")"
  xdotool mousemove --window "$win" $at click 1
  sleep 5
  local from
  from="$(wc -l < "$work/$name.log")"
  sleep "$seconds"
  if [ -n "${FRAMETIME_KEEP:-}" ]; then
    mkdir -p "$FRAMETIME_KEEP"
    xwd -id "$win" -silent > "$work/$name.xwd"
    python3 "$lib/xwd2png.py" "$work/$name.xwd" "$FRAMETIME_KEEP/$name.png"
  fi
  xdotool windowclose "$win"
  wait "$pid" || true
  [ -z "${FRAMETIME_KEEP:-}" ] || cp "$work/$name.log" "$FRAMETIME_KEEP/"
  tail -n +"$((from + 1))" "$work/$name.log" | python3 -c '
import statistics, sys
name = sys.argv[1]
rows = [tuple(map(float, l.split())) for l in sys.stdin if l.strip()]
rows = rows[:-1]  # the last frame may be cut short by the close
if not rows:
    sys.exit(name + ": no frames timed")
work = sorted(r[0] for r in rows)
swap = sorted(r[1] for r in rows)
q = lambda v, p: v[min(len(v) - 1, int(p * len(v)))]
print("%-28s frames %4d  work median %5.1f p95 %5.1f max %5.1f ms  swap median %4.1f ms  over 33.3: %d  over 16.7: %d"
      % (name, len(rows), statistics.median(work), q(work, 0.95), work[-1], statistics.median(swap),
         sum(w > 33.3 for w in work), sum(w > 16.7 for w in work)))
' "$name"
}

for ((round = 1; round <= rounds; round++)); do
  n=0
  for game in "$@"; do
    n=$((n + 1))
    run "$game" "$n-$(basename "$(realpath "$(dirname "$game")/../..")")-$size-r$round"
  done
done
