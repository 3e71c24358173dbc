# Development game server for e2e scripts. Source this file, then:
#
#   devserver_start [--test-faults] [--remote-config FILE]   starts it on a free loopback port
#   devserver_fault kind=status count=2 ...                   arms a fault (needs --test-faults)
#   devserver_get /users/register username=Ann                GET on the server, body on stdout
#   devserver_status /users/getGlobalLastThreeGames           GET on the server, HTTP status on stdout
#   devserver_restart                                         stops and starts it again, same port and data
#   devserver_stop                                            stops it and removes its temp directory
#
# After devserver_start: DEVSERVER_PORT, DEVSERVER_URL (http://127.0.0.1:PORT), DEVSERVER_SOCKET_URL
# (ws://127.0.0.1:PORT), DEVSERVER_DATA (its data directory), DEVSERVER_LOG (its stderr).
# devserver_start sets an EXIT trap that calls devserver_stop, so a failing script leaves no server
# behind; a script with an EXIT trap of its own calls devserver_stop from it.

DEVSERVER_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
DEVSERVER_SCRIPT="$DEVSERVER_ROOT/tools/gameserver/server.js"
DEVSERVER_PID=""
DEVSERVER_DIR=""
DEVSERVER_ARGS=()

_devserver_launch() {
  local port="$1" out="$DEVSERVER_DIR/stdout"
  : >"$out"
  node "$DEVSERVER_SCRIPT" --port "$port" --data "$DEVSERVER_DATA" "${DEVSERVER_ARGS[@]}" \
    >"$out" 2>>"$DEVSERVER_LOG" &
  DEVSERVER_PID=$!
  local i line
  for ((i = 0; i < 100; i++)); do
    line="$(grep -m1 -E '^listening on 127\.0\.0\.1:[0-9]+$' "$out" 2>/dev/null || true)"
    if [ -n "$line" ]; then
      DEVSERVER_PORT="${line##*:}"
      DEVSERVER_URL="http://127.0.0.1:$DEVSERVER_PORT"
      DEVSERVER_SOCKET_URL="ws://127.0.0.1:$DEVSERVER_PORT"
      export DEVSERVER_PORT DEVSERVER_URL DEVSERVER_SOCKET_URL
      return 0
    fi
    if ! kill -0 "$DEVSERVER_PID" 2>/dev/null; then
      echo "devserver: the game server did not start:" >&2
      cat "$DEVSERVER_LOG" >&2
      DEVSERVER_PID=""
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
  DEVSERVER_DIR="$(mktemp -d "${TMPDIR:-/tmp}/devserver.XXXXXX")"
  DEVSERVER_DATA="$DEVSERVER_DIR/data"
  DEVSERVER_LOG="$DEVSERVER_DIR/server.log"
  export DEVSERVER_DATA DEVSERVER_LOG
  trap devserver_stop EXIT
  _devserver_launch 0
}

devserver_restart() {
  _devserver_kill
  _devserver_launch "$DEVSERVER_PORT"
}

devserver_stop() {
  _devserver_kill
  if [ -n "$DEVSERVER_DIR" ]; then
    rm -rf "$DEVSERVER_DIR"
    DEVSERVER_DIR=""
  fi
}

# devserver_get PATH [KEY=VALUE ...]: values are percent-encoded; prints the body and fails when
# no reply came. devserver_status does the same but prints the HTTP status.
_devserver_request() {
  node -e '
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

# devserver_fault KEY=VALUE ...: arms a fault, for instance kind=status code=500 count=3.
devserver_fault() {
  [ "$(devserver_status /__test/fault "$@")" = 200 ] || { echo "devserver: fault $* refused" >&2; return 1; }
}
