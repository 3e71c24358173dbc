# Shared by the end-to-end scripts. Each script starts with
#
#   source "$(dirname "$0")/lib/common.sh"
#
# and then has: strict mode; $game and $build (the game binary and the build directory CTest passes);
# $work, a fresh temporary folder removed at exit, when the game runs the script left in the background
# are ended and a development server it started is stopped.
#
# Game runs
#   run_game NAME SCRIPT [game options]   runs the game headless on the data folder $work/NAME, its log in
#                                         $work/NAME.log, with GAME_ARGS before the options and, once a
#                                         development server was started, the server's addresses. With
#                                         RUN_BG=1 it runs in the background and sets GAME_PID. The
#                                         device clock reads E2E_DEVICE_TIME unless the options set
#                                         deviceTime themselves.
#   wait_game NAME                        waits for the background run
#   join_steps FILE...                    joins JSON arrays of steps into one script, on stdout
#   wait_for_file FILE                    waits (up to 60 s) until a running game has written FILE
#   plan solve|tutorial DUMP [OUT]        the planned steps for a board dump (lib/plan.py)
#   plan_when_dumped DUMP MOVES           waits for a running game's board dump, then plans the moves
#   plan_steps MODE DUMP OUT [N] [FILE]...  like plan_when_dumped with plan MODE, keeping only the first N
#                                         planned steps (all when N is "all"; "cut" drops the last wait,
#                                         so the next steps run as the last move lands) and adding the
#                                         steps of each FILE after them
#   python3 "$E2E_LIB/outside.py" DUMP POPUP   taps on birds and branches that miss the popup's buttons
#   python3 "$E2E_LIB/board_view.py" bars|landed DUMP ...   bottom bars below every branch; birds on slots
#   shots_dir                             creates <build>/screenshots and prints its absolute path
#   xvfb_start WxH                        an X server of the script's own, on a display it picks; sets DISPLAY
#   game_window LOG                       waits (up to 30 s) for the game's window, moves it to 0,0 and sets
#                                         win to its id; shows the end of LOG and fails when none comes
#   close_window PID LOG                  destroys the window $win from outside (xdotool windowclose) and
#                                         fails, showing the end of LOG, unless the game PID ends with 0
#   E2E_SHOTS=DIR                         keeps the PNG files left in $work in DIR at exit
#
# Reading what the game wrote (all with python3)
#   field DUMP PATH COMPONENT.FIELD       a field of an object in a state dump, as JSON
#   count_with DUMP COMPONENT             how many objects in a dump have that component
#   texts DUMP PREFIX LABEL               the "text" of every active clone row's LABEL under PREFIX
#   stored NAME KEY                       the value run NAME saved for KEY, or "missing"
#   json_key KEY                          the top-level KEY of the JSON on stdin
#   server_games                          the development server's games: level status userID, one a line
#
# Development game server
#   devserver_start [--test-faults] [--remote-config FILE]   starts it on a free loopback port
#   planned_play_server [server options]  starts it with remote settings that switch off interstitials
#                                         and falling branches, so a planned game plays as planned
#   devserver_fault kind=status count=2 ...                   arms a fault (needs --test-faults)
#   devserver_get /users/register username=Ann                GET on the server, body on stdout
#   devserver_status /users/getGlobalLastThreeGames           GET on the server, HTTP status on stdout
#   devserver_restart                                         stops and starts it again, same port and data
#   devserver_down                                            stops it, keeping port and data for devserver_restart
#   devserver_stop                                            stops it and removes its temp directory
# After devserver_start: DEVSERVER_PORT, DEVSERVER_URL (http://127.0.0.1:PORT), DEVSERVER_SOCKET_URL
# (ws://127.0.0.1:PORT), DEVSERVER_DATA (its data directory), DEVSERVER_LOG (its stderr).
# E2E_TLS=1 (set before sourcing): the server speaks HTTPS and WSS only, with a certificate from a test
# authority made at start (tests/support/make_test_certs.sh, in $E2E_CERTS); the addresses say https
# and wss, the game runs trust that authority (tlsCaFile) and so do the devserver_ helpers.
# E2E_TLS_CERT=NAME picks another of its certificates for the next devserver_start (default good).
set -euo pipefail
game="${1:-}"
build="${2:-}"
E2E_LIB="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
GAME_ARGS=()
GAME_PID=""
E2E_TLS="${E2E_TLS:-0}"
E2E_CERTS=""
_e2e_bg_pids=()

_e2e_exit() {
  local pid
  for pid in "${_e2e_bg_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${E2E_SHOTS:-}" ]; then mkdir -p "$E2E_SHOTS" && cp "$work"/*.png "$E2E_SHOTS"/ 2>/dev/null || true; fi
  devserver_stop
  rm -rf "$work"
}
trap _e2e_exit EXIT

# The sky starts at the device's time, and on every tick of its minutes 0 and 59 the weather is drawn
# again from the random generator the board is dealt from: with the real clock, a seed's board would
# depend on the minute a run starts, and a plan read from one run would not fit the next.
E2E_DEVICE_TIME=10:30

xvfb_start() {
  exec {_xvfb_fd}<> <(:)
  Xvfb -displayfd "$_xvfb_fd" -screen 0 "${1}x24" -nolisten tcp > "$work/xvfb.log" 2>&1 &
  _e2e_bg_pids+=($!)
  local display
  read -r -t 10 -u "$_xvfb_fd" display || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$display"
}

game_window() {
  local i
  win=""
  # A sanitized build among other tests can take well over 10 s to open its window.
  for ((i = 0; i < 300; i++)); do
    win="$(xdotool search --name '^Branch Birds$' 2>/dev/null | head -1 || true)"
    [ -z "$win" ] || break
    sleep 0.1
  done
  [ -n "$win" ] || { tail -20 "$1"; echo "no game window"; exit 1; }
  xdotool windowmove "$win" 0 0
}

close_window() {
  local pid="$1" log="$2" status=0
  xdotool windowclose "$win"
  wait "$pid" || status=$?
  _e2e_bg_pids=("${_e2e_bg_pids[@]/$pid}")
  [ "$status" = 0 ] || { tail -20 "$log"; echo "the game ended with status $status after windowclose"; exit 1; }
}

run_game() {
  local name="$1" script="$2"
  shift 2
  local cmd=("$game" --headless --data-dir "$work/$name" --set "deviceTime=$E2E_DEVICE_TIME")
  if [ -n "${DEVSERVER_URL:-}" ]; then
    # The socket's address follows from gameServerUrl.
    cmd+=(--set "gameServerUrl=$DEVSERVER_URL" --set "remoteConfigUrl=$DEVSERVER_URL/remote-config")
    [ "$E2E_TLS" = 1 ] && cmd+=(--set "tlsCaFile=$E2E_CERTS/ca.pem")
  fi
  cmd+=("${GAME_ARGS[@]}" "$@" --script "$script")
  if [ "${RUN_BG:-0}" = 1 ]; then
    "${cmd[@]}" > "$work/$name.log" 2>&1 &
    GAME_PID=$!
    _e2e_bg_pids+=("$GAME_PID")
  else
    "${cmd[@]}" > "$work/$name.log" 2>&1 || { tail -40 "$work/$name.log"; echo "game run $name failed"; exit 1; }
  fi
}

wait_game() {
  wait "$GAME_PID" || { tail -40 "$work/$1.log"; echo "game run $1 failed"; exit 1; }
}

join_steps() {
  python3 -c 'import json,sys; print(json.dumps(sum((json.load(open(p)) for p in sys.argv[1:]), [])))' "$@"
}

wait_for_file() {
  local i
  # As long as plan_when_dumped waits: a loaded machine renders a big screen's frames slowly.
  for ((i = 0; i < 600; i++)); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  echo "no $1 within 60 s"
  return 1
}

plan() {
  python3 "$E2E_LIB/plan.py" "$@"
}

plan_when_dumped() {
  local i
  for ((i = 0; i < 600; i++)); do
    if [ -s "$1" ] && python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$1" 2>/dev/null; then
      plan solve "$1" "$2"
      return 0
    fi
    sleep 0.1
  done
  echo "no board dump at $1"
  return 1
}

plan_steps() {
  local mode="$1" dump="$2" out="$3" keep="${4:-all}"
  shift 3
  [ $# -gt 0 ] && shift
  local i
  for ((i = 0; i < 600; i++)); do
    if [ -s "$dump" ] && python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$dump" 2>/dev/null; then
      plan "$mode" "$dump" > "$out.plan"
      python3 -c '
import json, os, sys
out, keep, files = sys.argv[1], sys.argv[2], sys.argv[3:]
steps = json.load(open(out + ".plan"))
if keep == "cut":
    steps = steps[:-1]
elif keep != "all":
    steps = steps[:int(keep)]
for f in files:
    steps += json.load(open(f))
with open(out + ".tmp", "w") as f:
    json.dump(steps, f)
os.replace(out + ".tmp", out)' "$out" "$keep" "$@"
      return 0
    fi
    sleep 0.1
  done
  echo "no board dump at $dump"
  return 1
}

shots_dir() {
  mkdir -p "$build/screenshots"
  (cd "$build/screenshots" && pwd)
}

field() {
  python3 -c '
import json, sys
objs = {o["path"]: o for o in json.load(open(sys.argv[1]))["objects"]}
comp, name = sys.argv[3].split(".", 1)
print(json.dumps(objs[sys.argv[2]]["components"][comp][name]))' "$@"
}

count_with() {
  python3 -c '
import json, sys
print(sum(1 for o in json.load(open(sys.argv[1]))["objects"] if sys.argv[2] in o["components"]))' "$@"
}

texts() {
  python3 -c '
import json, re, sys
objs = json.load(open(sys.argv[1]))["objects"]
row = re.compile(re.escape(sys.argv[2]) + r"/[^/]+\(Clone\)(#\d+)?/" + re.escape(sys.argv[3]) + "$")
for o in objs:
    if row.match(o["path"]) and o["activeInHierarchy"]:
        print(o["components"]["Text"]["text"])' "$@"
}

stored() {
  python3 -c 'import json,sys; v=json.load(open(sys.argv[1]+"/prefs.json")).get(sys.argv[2]); print(v["value"] if v else "missing")' "$work/$1" "$2"
}

json_key() {
  python3 -c 'import json,sys; print(json.load(sys.stdin)[sys.argv[1]])' "$1"
}

server_games() {
  python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
for g in d["games"]:
    print(g["level"], g["status"], g["userID"])' "$DEVSERVER_DATA/db.json"
}

planned_play_server() {
  echo '{"adsMultiplier": 0, "crushBranchMultiplier": 0}' > "$work/remote-config.json"
  devserver_start "$@" --remote-config "$work/remote-config.json"
}

DEVSERVER_ROOT="$(cd "$E2E_LIB/../../.." && pwd)"
DEVSERVER_SCRIPT="$DEVSERVER_ROOT/tools/gameserver/server.js"
DEVSERVER_PID=""
DEVSERVER_DIR=""
DEVSERVER_ARGS=()

_devserver_launch() {
  local port="$1" out="$DEVSERVER_DIR/stdout"
  local logged
  logged=$(stat -c %s "$DEVSERVER_LOG" 2>/dev/null || echo 0)
  : >"$out"
  node "$DEVSERVER_SCRIPT" --port "$port" --data "$DEVSERVER_DATA" "${DEVSERVER_ARGS[@]}" \
    >"$out" 2>>"$DEVSERVER_LOG" &
  DEVSERVER_PID=$!
  local i line
  for ((i = 0; i < 100; i++)); do
    line="$(grep -m1 -E '^listening on 127\.0\.0\.1:[0-9]+$' "$out" 2>/dev/null || true)"
    if [ -n "$line" ]; then
      DEVSERVER_PORT="${line##*:}"
      local s=""
      [ "$E2E_TLS" = 1 ] && s=s
      DEVSERVER_URL="http$s://127.0.0.1:$DEVSERVER_PORT"
      DEVSERVER_SOCKET_URL="ws$s://127.0.0.1:$DEVSERVER_PORT"
      export DEVSERVER_PORT DEVSERVER_URL DEVSERVER_SOCKET_URL
      return 0
    fi
    if ! kill -0 "$DEVSERVER_PID" 2>/dev/null; then
      wait "$DEVSERVER_PID" 2>/dev/null || true
      DEVSERVER_PID=""
      if [ "${2:-}" = --port-may-be-busy ] && tail -c +"$((logged + 1))" "$DEVSERVER_LOG" | grep -q EADDRINUSE; then
        return 2
      fi
      echo "devserver: the game server did not start:" >&2
      cat "$DEVSERVER_LOG" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "devserver: the game server did not report its port within 10 s" >&2
  _devserver_kill
  return 1
}

_devserver_kill() {
  [ -n "$DEVSERVER_PID" ] || return 0
  kill "$DEVSERVER_PID" 2>/dev/null || true
  local i
  for ((i = 0; i < 50; i++)); do
    kill -0 "$DEVSERVER_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$DEVSERVER_PID" 2>/dev/null || true
  wait "$DEVSERVER_PID" 2>/dev/null || true
  DEVSERVER_PID=""
}

devserver_start() {
  if [ -n "$DEVSERVER_PID" ]; then
    echo "devserver: already running on port $DEVSERVER_PORT" >&2
    return 1
  fi
  DEVSERVER_ARGS=("$@")
  if [ "$E2E_TLS" = 1 ]; then
    if [ -z "$E2E_CERTS" ]; then
      E2E_CERTS="$work/certs"
      bash "$E2E_LIB/../../support/make_test_certs.sh" "$E2E_CERTS" >"$work/certs.log" 2>&1 ||
        { cat "$work/certs.log" >&2; echo "devserver: cannot make the test certificates" >&2; return 1; }
    fi
    local cert="${E2E_TLS_CERT:-good}"
    DEVSERVER_ARGS+=(--tls-cert "$E2E_CERTS/$cert.pem" --tls-key "$E2E_CERTS/$cert.key")
  fi
  DEVSERVER_DIR="$(mktemp -d "${TMPDIR:-/tmp}/devserver.XXXXXX")"
  DEVSERVER_DATA="$DEVSERVER_DIR/data"
  DEVSERVER_LOG="$DEVSERVER_DIR/server.log"
  export DEVSERVER_DATA DEVSERVER_LOG
  _devserver_launch 0
}

# The port is free again once the server stops, but until it restarts any process may take it, even
# as the local end of an outgoing connection; wait for it to come free again.
devserver_restart() {
  _devserver_kill
  local i rc
  for ((i = 0; i < 30; i++)); do
    rc=0
    _devserver_launch "$DEVSERVER_PORT" --port-may-be-busy || rc=$?
    [ "$rc" = 2 ] || return "$rc"
    sleep 1
  done
  echo "devserver: port $DEVSERVER_PORT stayed busy for 30 s:" >&2
  cat "$DEVSERVER_LOG" >&2
  return 1
}

devserver_down() {
  _devserver_kill
}

devserver_stop() {
  _devserver_kill
  if [ -n "$DEVSERVER_DIR" ]; then
    rm -rf "$DEVSERVER_DIR"
    DEVSERVER_DIR=""
  fi
}

# Query values are percent-encoded; a request fails when no reply came.
_devserver_request() {
  env ${E2E_CERTS:+NODE_EXTRA_CA_CERTS=$E2E_CERTS/ca.pem} node -e '
    const [what, base, path, ...pairs] = process.argv.slice(1);
    const q = new URLSearchParams();
    for (const kv of pairs) { const i = kv.indexOf("="); q.append(kv.slice(0, i), kv.slice(i + 1)); }
    const qs = pairs.length ? "?" + q.toString().replace(/\+/g, "%20") : "";
    fetch(base + path + qs, { signal: AbortSignal.timeout(10000) })
      .then(async (r) => { const body = await r.text(); process.stdout.write(what === "status" ? String(r.status) : body); })
      .catch((e) => { process.stderr.write("devserver: " + path + ": " + e.message + "\n"); process.exit(1); });
  ' "$@"
}

devserver_get() {
  _devserver_request body "$DEVSERVER_URL" "$@"
}

devserver_status() {
  _devserver_request status "$DEVSERVER_URL" "$@"
}

devserver_fault() {
  [ "$(devserver_status /__test/fault "$@")" = 200 ] || { echo "devserver: fault $* refused" >&2; return 1; }
}
