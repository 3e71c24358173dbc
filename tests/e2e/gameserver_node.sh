#!/usr/bin/env bash
# Runs the development game server's own tests (node's test runner), then checks the server helpers of
# tests/e2e/lib/common.sh, which the other e2e scripts source. The game binary CTest passes is not needed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../../tools/gameserver"

if ! command -v node >/dev/null 2>&1; then
  echo "gameserver_node: node is not installed (run scripts/bootstrap)" >&2
  exit 1
fi
if [ ! -d node_modules/socket.io ] || [ ! -d node_modules/socket.io-client ]; then
  echo "gameserver_node: installing the game server's npm packages"
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
fi

node --test test/*.test.js

# shellcheck source=lib/common.sh
source "$here/lib/common.sh"
fail() { echo "gameserver_node: lib/common.sh: $*" >&2; exit 1; }

devserver_start --test-faults
[ "$DEVSERVER_URL" = "http://127.0.0.1:$DEVSERVER_PORT" ] || fail "DEVSERVER_URL is $DEVSERVER_URL"
[ "$DEVSERVER_SOCKET_URL" = "ws://127.0.0.1:$DEVSERVER_PORT" ] || fail "DEVSERVER_SOCKET_URL is $DEVSERVER_SOCKET_URL"
devserver_get /users/register username='Shell & Co = #1' deviceID=e2e | grep -q '"username":"Shell & Co = #1"' \
  || fail "registration did not keep the name"
devserver_fault kind=status code=503 path=/users/getGlobalLastThreeGames
[ "$(devserver_status /users/getGlobalLastThreeGames)" = 503 ] || fail "the fault was not applied"
[ "$(devserver_status /users/getGlobalLastThreeGames)" = 200 ] || fail "the fault outlived its count"
if devserver_fault kind=nonsense 2>/dev/null; then fail "a bad fault was accepted"; fi

port="$DEVSERVER_PORT"
pid="$DEVSERVER_PID"
devserver_restart
[ "$DEVSERVER_PORT" = "$port" ] || fail "restart moved the port"
kill -0 "$pid" 2>/dev/null && fail "restart left the old server running"
devserver_get /users/register username='shell & co = #1' | grep -q usernameExists || fail "restart lost the data"

pid="$DEVSERVER_PID"
dir="$DEVSERVER_DATA"
devserver_stop
kill -0 "$pid" 2>/dev/null && fail "stop left the server running"
[ ! -e "$dir" ] || fail "stop left $dir"
if devserver_status /remote-config 2>/dev/null; then fail "the stopped server still answers"; fi
echo "gameserver_node: lib/common.sh checks passed"
