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
if "$game" --headless --bogus 2> "$work/err"; then echo "a bad flag must fail"; exit 1; fi
grep -q "unknown option --bogus" "$work/err"
echo "core driver: ok"
