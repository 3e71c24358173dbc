# Shared by the ranked end-to-end scripts: the development game server, a fresh data folder per
# game instance, the game run headless against the server, and helpers to read what it stored and
# what the server holds.
set -euo pipefail
game="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../lib/devserver.sh"
work="$(mktemp -d)"
# No interstitial after a results screen and no falling branch: a planned game must play as planned.
echo '{"adsMultiplier": 0, "crushBranchMultiplier": 0}' > "$work/remote-config.json"
# RANKED_SHOTS=DIR keeps the screenshots of a run there.
cleanup() {
  if [ -n "${RANKED_SHOTS:-}" ]; then mkdir -p "$RANKED_SHOTS" && cp "$work"/*.png "$RANKED_SHOTS"/ 2>/dev/null || true; fi
  devserver_stop
  rm -rf "$work"
}
devserver_start --test-faults --remote-config "$work/remote-config.json"
trap cleanup EXIT

# run_game NAME SCRIPT [game options...]: runs one instance with its own data folder $work/NAME;
# its log goes to $work/NAME.log. With RUN_BG=1 it runs in the background and sets GAME_PID.
run_game() {
  local name="$1" script="$2"
  shift 2
  local cmd=("$game" --headless --seed 11 --data-dir "$work/$name" --set "gameServerUrl=$DEVSERVER_URL"
    --set "socketUrl=$DEVSERVER_SOCKET_URL" --set "remoteConfigUrl=$DEVSERVER_URL/remote-config"
    --set httpTimeoutSeconds=5 "$@" --script "$script")
  if [ "${RUN_BG:-0}" = 1 ]; then
    "${cmd[@]}" > "$work/$name.log" 2>&1 &
    GAME_PID=$!
  else
    "${cmd[@]}" > "$work/$name.log" 2>&1 || { tail -40 "$work/$name.log"; echo "game run $name failed"; exit 1; }
  fi
}

wait_game() {  # wait_game NAME: waits for the background run
  wait "$GAME_PID" || { tail -40 "$work/$1.log"; echo "game run $1 failed"; exit 1; }
}

stored() {  # stored NAME KEY: the value the instance saved, or "missing"
  python3 -c 'import json,sys; v=json.load(open(sys.argv[1]+"/prefs.json")).get(sys.argv[2]); print(v["value"] if v else "missing")' "$work/$1" "$2"
}

# plan_when_dumped DUMP MOVES: waits for the game's board dump and writes the winning moves.
plan_when_dumped() {
  local i
  for ((i = 0; i < 600; i++)); do
    if [ -s "$1" ] && python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$1" 2>/dev/null; then
      python3 "$here/../puzzle/plan.py" solve "$1" "$2"
      return 0
    fi
    sleep 0.1
  done
  echo "no board dump at $1"
  return 1
}

# field DUMP PATH COMPONENT.FIELD: a field of an object in a state dump, as JSON.
field() {
  python3 -c '
import json, sys
objs = {o["path"]: o for o in json.load(open(sys.argv[1]))["objects"]}
comp, name = sys.argv[3].split(".", 1)
print(json.dumps(objs[sys.argv[2]]["components"][comp][name]))' "$@"
}

# texts DUMP PREFIX LABEL: the "text" of every active clone row's LABEL under the container PREFIX.
texts() {
  python3 -c '
import json, re, sys
objs = json.load(open(sys.argv[1]))["objects"]
row = re.compile(re.escape(sys.argv[2]) + r"/[^/]+\(Clone\)(#\d+)?/" + re.escape(sys.argv[3]) + "$")
for o in objs:
    if row.match(o["path"]) and o["activeInHierarchy"]:
        print(o["components"]["Text"]["text"])' "$@"
}

# server_games: the games in the server data, one line each: level status userID.
server_games() {
  python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
for g in d["games"]:
    print(g["level"], g["status"], g["userID"])' "$DEVSERVER_DATA/db.json"
}
