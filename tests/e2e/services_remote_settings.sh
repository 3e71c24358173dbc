#!/usr/bin/env bash
# Remote settings end to end against the development game server: the server's values reach the values
# the game reads; with the server down the cached copy from the last start is used; with neither, the
# built-in defaults.
source "$(dirname "$0")/lib/common.sh"

echo '{"adsMultiplier": 7.5, "crushBranchMultiplier": 4.25}' > "$work/remote.json"
devserver_start --remote-config "$work/remote.json"

cat > "$work/script.json" <<'JSON'
[{"wait": 2}, {"dump": "state.json"}]
JSON

# Runs the game on a data folder; prints the two values the game reads, from the state dump.
settings_seen() {
  local name="$1" url="$2"
  rm -f "$work/state.json"
  run_game "$name" "$work/script.json" --seed 1 --store userName=E2E --store userID=e2e \
    --set servicesDelaySeconds=0.05 --set "remoteConfigUrl=$url"
  cat "$work/$name.log" >> "$work/stderr"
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
expect "remote" "$(settings_seen data "$url")" "4.25 7.5 Remote"
grep -q '^crushBranchMultiplier: 4.25$' "$work/data/game.log"
grep -q '^adsMultiplier: 7.5$' "$work/data/game.log"
test -f "$work/data/remote-config-cache.json"

devserver_stop
expect "cached" "$(settings_seen data "$url")" "4.25 7.5 Cached"
grep -q 'using the cached settings' "$work/data/game.log"

expect "default" "$(settings_seen fresh "$url")" "1.3 2.4 Default"
grep -q 'using the defaults' "$work/fresh/game.log"
grep -q '^crushBranchMultiplier: 1.3$' "$work/fresh/game.log"
echo "services remote settings: ok"
