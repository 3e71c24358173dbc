#!/usr/bin/env bash
# Runs the development game server's own tests (node's test runner). The game binary and build
# directory that CTest passes are not needed here.
set -euo pipefail
cd "$(dirname "$0")/../../tools/gameserver"

if ! command -v node >/dev/null 2>&1; then
  echo "gameserver_node: node is not installed (run scripts/bootstrap)" >&2
  exit 1
fi
if [ ! -d node_modules/socket.io ] || [ ! -d node_modules/socket.io-client ]; then
  echo "gameserver_node: installing the game server's npm packages"
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
fi

exec node --test test/*.test.js
