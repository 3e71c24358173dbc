#!/usr/bin/env bash
# Peak resident memory of the rendering game at a large phone's screen size (1080x2340), as the kernel
# counted it: headless with one screenshot of level 30, and the desktop window under Xvfb on the home
# screen and then on level 30's board. Prints both; fails when either passes the ceiling, except in a
# sanitized build, whose shadow memory counts too.
source "$(dirname "$0")/lib/common.sh"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "render memory: $tool is missing (run scripts/bootstrap)"; exit 1; }
done
ceiling_mb=150
grep -q '^GAME_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null && ceiling_mb=""
size=1080x2340
args=(--seed 1 --screen "$size" --set deviceTime=12:30 --store userName=Ann --store userID=u1 --store activeLevel=30)
peak() { python3 "$E2E_LIB/peak_rss.py" "$@"; }
over() { python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) > float(sys.argv[2]) else 1)' "$1" "$2"; }

cat > "$work/shot.json" <<JSON
[{"frames": 10}, {"dump": "home.json"}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 4},
 {"screenshot": "level30.png"}]
JSON
peak "$work/headless.mb" "$game" --headless --data-dir "$work/headless" "${args[@]}" --script "$work/shot.json" \
  > "$work/headless.log" 2>&1 || { tail -20 "$work/headless.log"; echo "the headless run failed"; exit 1; }
[ -s "$work/level30.png" ] || { echo "no screenshot"; exit 1; }

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1200x2500x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
_e2e_bg_pids+=($!)
read -r -t 10 -u "$fd" display || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$display"
peak "$work/desktop.mb" "$game" --data-dir "$work/desktop" "${args[@]}" > "$work/desktop.log" 2>&1 &
pid=$!
_e2e_bg_pids+=("$pid")
win=""
for ((i = 0; i < 100; i++)); do
  win="$(xdotool search --name '^Branch Birds$' 2>/dev/null | head -1 || true)"
  [ -z "$win" ] || break
  sleep 0.1
done
[ -n "$win" ] || { tail -20 "$work/desktop.log"; echo "no game window"; exit 1; }
xdotool windowmove "$win" 0 0
sleep 5
xdotool mousemove --window "$win" $(python3 "$E2E_LIB/clicks.py" button "$work/home.json" HomeCanvas/Menu/StartButton) click 1
sleep 6
xdotool windowclose "$win"
wait "$pid" || { tail -20 "$work/desktop.log"; echo "the window run failed"; exit 1; }
_e2e_bg_pids=("${_e2e_bg_pids[@]/$pid}")

headless="$(cat "$work/headless.mb")"
desktop="$(cat "$work/desktop.mb")"
echo "peak RSS at $size: headless with one screenshot $headless MB, desktop window $desktop MB"
for run in headless desktop; do
  if [ -n "$ceiling_mb" ] && over "${!run}" "$ceiling_mb"; then
    echo "the $run run's peak RSS passes $ceiling_mb MB"
    exit 1
  fi
done
echo "render memory: ok"
