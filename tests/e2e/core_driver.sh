#!/usr/bin/env bash
# The headless driver end to end: a small scene, a wait, a dump, an expect, and a failing script.
source "$(dirname "$0")/lib/common.sh"
scene="$E2E_LIB/../../app/fixtures/core_scene"
cat > "$work/ok.json" <<'JSON'
[{"wait": 0.5}, {"dump": "state.json"}, {"expect": {"path": "World/Crate", "active": true}}]
JSON
run_game data "$work/ok.json" --assets "$scene" --seed 1
grep -q '"path": "World/Crate"' "$work/state.json"
cat > "$work/bad.json" <<'JSON'
[{"expect": {"path": "World/Crate", "active": false}}]
JSON
if "$game" --headless --assets "$scene" --data-dir "$work/data" --script "$work/bad.json" 2> "$work/err"; then
  echo "a failed expect must exit non-zero"; exit 1
fi
grep -q "is active in hierarchy" "$work/err"
# Scripts users get wrong: each exits 1 (never a crash) with a message naming the failing step.
python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
crate = {"path": "World/Crate"}
bad = {
    "active-yes": [{"expect": dict(crate, active="yes")}],
    "field-number": [{"expect": dict(crate, field=5, equals=1)}],
    "equals-kind": [{"expect": dict(crate, field="Transform.localPosition", equals={"x": 1})}],
    "index-bad": [{"expect": dict(crate, field="Transform.localPosition[x]", equals=1)}],
    "index-huge": [{"expect": dict(crate, field="Transform.localPosition[99999999999999999999]", equals=1)}],
    "seconds-ten": [{"waitFor": dict(crate, active=True, seconds="ten")}],
    "wait-huge": [{"wait": 1e300}],
    "include-self": [{"include": "include-self.json"}],
}
for name, steps in bad.items():
    json.dump([{"frames": 1}] + steps, open(f"{work}/{name}.json", "w"))
open(f"{work}/deep.json", "w").write('[{"frames": 1}, {"wait": ' + "[" * 200000 + "]" * 200000 + "}]")
PY
tried=0
for s in active-yes field-number equals-kind index-bad index-huge seconds-ten wait-huge include-self deep; do
  set +e
  "$game" --headless --assets "$scene" --data-dir "$work/data" --script "$work/$s.json" 2> "$work/err"
  rc=$?
  set -e
  if [ "$rc" != 1 ]; then echo "script $s: exit $rc, expected 1"; cat "$work/err"; exit 1; fi
  if ! grep -Eq "error: (step 2 |the script .*line 1, column)" "$work/err"; then
    echo "script $s: no message naming the step"; cat "$work/err"; exit 1
  fi
  tried=$((tried + 1))
done
echo "bad scripts: $tried tried, each exited 1 naming its step"
if "$game" --headless --store $'user\xffName=1' 2> "$work/err"; then echo "a --store name that is not UTF-8 must fail"; exit 1; fi
grep -q "UTF-8" "$work/err"
# The data folder the game creates, and what it writes there, are the player's only.
"$game" --headless --assets "$scene" --data-dir "$work/private/branchbirds" --store userID=u-1 --frames 1 2> /dev/null
for f in "" /prefs.json /game.log; do
  want=600; [ -z "$f" ] && want=700
  got=$(stat -c %a "$work/private/branchbirds$f")
  if [ "$got" != "$want" ]; then echo "data folder$f: mode $got, expected $want"; exit 1; fi
done
# A broken settings file is reported by line and column, never by the text around the mistake.
cp -r "$scene" "$work/secret_assets"
printf '{\n  "adKey": "TOPSECRET-77" oops\n}\n' > "$work/secret_assets/config.json"
if "$game" --headless --assets "$work/secret_assets" --data-dir "$work/data" --frames 1 2> "$work/err"; then
  echo "a broken config.json must fail"; exit 1
fi
grep -q "config.json: not JSON: syntax error at line 2, column 27" "$work/err"
if grep -q TOPSECRET "$work/err"; then echo "the settings' text was printed"; exit 1; fi
if "$game" --headless --bogus 2> "$work/err"; then echo "a bad flag must fail"; exit 1; fi
grep -q "unknown option --bogus" "$work/err"
echo "core driver: ok"
