#!/usr/bin/env bash
# Remote settings end to end against the development game server: the server's values reach the values
# the game reads; with the server down the cached copy from the last start is used; with neither, the
# built-in defaults.
set -euo pipefail
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib/devserver.sh"
work="$(mktemp -d)"
trap 'devserver_stop; rm -rf "$work"' EXIT

echo '{"adsMultiplier": 7.5, "crushBranchMultiplier": 4.25}' > "$work/remote.json"
devserver_start --remote-config "$work/remote.json"

cat > "$work/script.json" <<'JSON'
[{"wait": 2}, {"dump": "state.json"}]
JSON

# Runs the game on a data directory; prints the two values the game reads, from the state dump.
run_game() {
  local data="$1" url="$2"
  rm -f "$work/state.json"
  "$game" --headless --data-dir "$data" --seed 1 --store userName=E2E --store userID=e2e \
    --set servicesDelaySeconds=0.05 --set "remoteConfigUrl=$url" --script "$work/script.json" 2>>"$work/stderr"
  python3 - "$work/state.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
rc = next(o for o in d["objects"] if o["path"] == "Services/RemoteConfig")["components"]["RemoteConfig"]
print("%g %g %s" % (rc["crushBranchMultiplier"], rc["adsMultiplier"], d["gameservices"]["lastOrigin"]))
PY
}
expect() {
  if [ "$2" != "$3" ]; then echo "$1: expected '$3', got '$2'"; cat "$work/stderr"; exit 1; fi
}

url="$DEVSERVER_URL/remote-config"
expect "remote" "$(run_game "$work/data" "$url")" "4.25 7.5 Remote"
grep -q '^crushBranchMultiplier: 4.25$' "$work/data/game.log"
grep -q '^adsMultiplier: 7.5$' "$work/data/game.log"
test -f "$work/data/remote-config-cache.json"

devserver_stop
expect "cached" "$(run_game "$work/data" "$url")" "4.25 7.5 Cached"
grep -q 'using the cached settings' "$work/data/game.log"

expect "default" "$(run_game "$work/fresh" "$url")" "1.3 2.4 Default"
grep -q 'using the defaults' "$work/fresh/game.log"
grep -q '^crushBranchMultiplier: 1.3$' "$work/fresh/game.log"
echo "services remote settings: ok"
