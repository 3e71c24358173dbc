# Shared by the puzzle end-to-end scripts: a fresh data folder, the game run headless with a fixed
# seed, and helpers to read the dump and the stored progress.
set -euo pipefail
game="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Planned moves must not meet a falling branch or an interstitial: the development server hands out
# remote settings that switch both chances off.
source "$here/../lib/devserver.sh"
echo '{"adsMultiplier": 0, "crushBranchMultiplier": 0}' > "$work/remote-config.json"
devserver_start --remote-config "$work/remote-config.json"
trap 'devserver_stop; rm -rf "$work"' EXIT

# The name is set so that the first-run name entry stays closed, and the ad stand-in loads no ads, so
# that no interstitial covers the screens these scripts press.
run_game() {  # run_game DATA_DIR SCRIPT [--store k=v ...]
  local data="$1" script="$2"
  shift 2
  "$game" --headless --seed 11 --data-dir "$data" --store userName=Tester --store userID=e2e-user \
    --set adsFailLoads=true --set "gameServerUrl=$DEVSERVER_URL" --set "socketUrl=$DEVSERVER_SOCKET_URL" \
    --set "remoteConfigUrl=$DEVSERVER_URL/remote-config" "$@" \
    --script "$script" > "$work/out.log" 2>&1 || { cat "$work/out.log"; echo "game run failed"; exit 1; }
}

stored() {  # stored DATA_DIR KEY: the stored value, as the game saved it
  python3 -c 'import json,sys; v=json.load(open(sys.argv[1]+"/prefs.json")).get(sys.argv[2]); print(v["value"] if v else "missing")' "$1" "$2"
}

# Joins JSON arrays of steps into one script.
join_steps() {
  python3 -c 'import json,sys; print(json.dumps(sum((json.load(open(p)) for p in sys.argv[1:]), [])))' "$@"
}
