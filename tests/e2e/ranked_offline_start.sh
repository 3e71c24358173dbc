#!/usr/bin/env bash
# A first start while the game server is down: the silent registration fails and no loading indicator
# spins for a request that is not under way. The server then comes up and, without a restart, the
# player gets registered and ranked play works: once by going home from a normal game, once by
# pressing RANKED straight away (which registers first instead of sending an empty player id).
source "$(dirname "$0")/lib/common.sh"
planned_play_server
GAME_ARGS=(--seed 11 --set httpTimeoutSeconds=3 --set adsFailLoads=true --store activeLevel=5)
home=HomeCanvas/Menu

cat > "$work/offline.json" <<JSON
[{"wait": 2},
 {"expect": {"path": "$home/LeaderboardButton/RanksLoading", "active": false}},
 {"expect": {"path": "$home/RankedButton/RankedLoading", "active": false}},
 {"expect": {"path": "HomeCanvas/FirstRunName/NameDialog", "active": true}}]
JSON
cat > "$work/ranked.json" <<JSON
[{"waitFor": {"path": "GameCanvas", "active": true}},
 {"expect": {"path": "GameManager", "field": "gameManager.activeLevelNumber", "equals": 3}},
 {"expect": {"path": "GameCanvas/TopBar/RankedTimerText", "active": true}},
 {"expect": {"path": "HomeCanvas/FirstRunName/NameDialog", "active": false}}]
JSON
# Going home from a normal game registers quietly; the leaderboard is fetched with the new id.
cat > "$work/viahome.json" <<JSON
[{"press": "$home/StartButton"},
 {"wait": 1},
 {"include": "up-viahome.json"},
 {"press": "GameCanvas/TopBar/PauseButton"},
 {"wait": 0.5},
 {"press": "GameCanvas/PausePopup/Panel/HomeButton"},
 {"waitFor": {"path": "HomeCanvas/FirstRunName/NameDialog", "active": false}},
 {"waitFor": {"path": "$home/LeaderboardButton/RanksLoading", "active": false}},
 {"press": "$home/RankedButton"}]
JSON
# RANKED without a player: the spinner shows while the registration and then the start run.
cat > "$work/direct.json" <<JSON
[{"include": "up-direct.json"},
 {"press": "$home/RankedButton"},
 {"expect": {"path": "$home/RankedButton/RankedLoading", "active": true}}]
JSON

for case in viahome direct; do
  devserver_restart
  devserver_down
  join_steps "$work/offline.json" "$work/$case.json" "$work/ranked.json" > "$work/run-$case.json"
  RUN_BG=1 run_game "$case" "$work/run-$case.json"
  sleep 3
  devserver_restart
  echo '[{"wait": 0.2}]' > "$work/up-$case.json.tmp" && mv "$work/up-$case.json.tmp" "$work/up-$case.json"
  wait_game "$case"
  id="$(stored "$case" userID)"
  name="$(stored "$case" userName)"
  [[ "$name" =~ ^Android[0-9]{6}$ ]] || { echo "$case: stored userName is $name"; exit 1; }
  server_games | grep -q "^3 .* $id\$" || { echo "$case: no ranked game of $id on the server:"; server_games; exit 1; }
  if grep -q "Request input is missing\|start game not sent" "$work/$case.log"; then
    echo "$case: a start request went out without a player id"; exit 1
  fi
  echo "$case: registered $name and started a ranked game"
done
echo "ranked offline start: ok"
