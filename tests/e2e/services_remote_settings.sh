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
for f in "$work/data"/*; do
  case "$(stat -c %a "$f")" in 600) ;; *) echo "$f is readable by others: $(stat -c %a "$f")"; exit 1 ;; esac
done

devserver_stop
expect "cached" "$(settings_seen data "$url")" "4.25 7.5 Cached"
grep -q 'using the cached settings' "$work/data/game.log"

expect "default" "$(settings_seen fresh "$url")" "1.3 2.4 Default"
grep -q 'using the defaults' "$work/fresh/game.log"
grep -q '^crushBranchMultiplier: 1.3$' "$work/fresh/game.log"
# Settings nested far deeper than any are, from a server or in the cache, are no settings: logged, the
# defaults used, the game goes on.
mkdir -p "$work/deep" "$work/deepcache"
python3 - "$work/deep/remote-config" "$work/deepcache/remote-config-cache.json" <<'PY'
import sys
for path in sys.argv[1:]:
    open(path, "w").write('{"adsMultiplier": ' + "[" * 200000 + "]" * 200000 + "}")
PY
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$work/deep" "$port" > /dev/null 2>&1 &
_e2e_bg_pids+=("$!")
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/remote-config" > /dev/null && break; sleep 0.1; done
expect "deep reply" "$(settings_seen deepreply "http://127.0.0.1:$port/remote-config")" "1.3 2.4 Default"
grep -q 'nested deeper than 256 levels' "$work/deepreply/game.log"
expect "deep cache" "$(settings_seen deepcache "$url")" "1.3 2.4 Default"
grep -q 'remote-config-cache.json is not a JSON object (nested deeper than 256 levels' "$work/deepcache/game.log"
echo "services remote settings: ok"
