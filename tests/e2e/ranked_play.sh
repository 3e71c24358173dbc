#!/usr/bin/env bash
# A first start against the development server registers silently; a ranked game at the stored ranked
# level is won by taps and shows rank, time and grade; the details popup lists the players of the
# level; after going home the leaderboard and the latest games show, and a replay from the latest
# games opens a server game at that level.
source "$(dirname "$0")/lib/common.sh"
planned_play_server --test-faults
GAME_ARGS=(--seed 11 --set httpTimeoutSeconds=5)

# Two players who finished level 3 before.
p1="$(devserver_get /users/register username=Early deviceID=d1 device_Lang=German userPlatform=Linux | json_key _id)"
p2="$(devserver_get /users/register username=Later deviceID=d2 device_Lang=English userPlatform=Linux | json_key _id)"
for p in "$p1" "$p2"; do
  g="$(devserver_get /users/startGame userID="$p" level=3 | json_key _id)"
  devserver_get /__test/clock advanceMs=30000 > /dev/null
  devserver_get /users/endGame gameID="$g" status=1 > /dev/null
done

results=GameCanvas/RankedResultsPopup
cat > "$work/play.json" <<JSON
[{"waitFor": {"path": "HomeCanvas/FirstRunName/NameDialog", "active": false}},
 {"expect": {"path": "HomeCanvas/Menu/RankedButton", "active": true}},
 {"press": "HomeCanvas/Menu/RankedButton"},
 {"expect": {"path": "HomeCanvas/Menu/RankedButton/RankedLoading", "active": true}},
 {"waitFor": {"path": "GameCanvas", "active": true}},
 {"expect": {"path": "GameManager", "field": "gameManager.activeLevelNumber", "equals": 3}},
 {"expect": {"path": "GameCanvas/TopBar/RankedTimerText", "active": true}},
 {"wait": 3},
 {"dump": "board.json"},
 {"include": "moves.json"},
 {"waitFor": {"path": "$results/Panel/DetailsButton", "active": true, "seconds": 20}},
 {"expect": {"path": "$results/Panel/NextLevelButton", "active": true}},
 {"expect": {"path": "$results/Panel/HomeButton", "active": true}},
 {"expect": {"path": "$results/Panel/Grade/GradeRoot", "active": true}},
 {"screenshot": "results.png"},
 {"dump": "results.json"},
 {"press": "$results/Panel/DetailsButton"},
 {"waitFor": {"path": "GameCanvas/DetailsPopup", "active": true}},
 {"wait": 0.5},
 {"screenshot": "details.png"},
 {"dump": "details.json"},
 {"press": "GameCanvas/DetailsPopup/Panel/CloseButton"},
 {"press": "$results/Panel/NextLevelButton"},
 {"waitFor": {"path": "$results", "active": false}},
 {"expect": {"path": "GameManager", "field": "gameManager.activeLevelNumber", "equals": 4}},
 {"press": "GameCanvas/TopBar/PauseButton"},
 {"wait": 0.5},
 {"press": "GameCanvas/PausePopup/Panel/HomeButton"},
 {"waitFor": {"path": "HomeCanvas/Menu/LatestGamesButton", "active": true}},
 {"waitFor": {"path": "HomeCanvas/Menu/LeaderboardButton/RanksLoading", "active": false}},
 {"wait": 0.5},
 {"press": "HomeCanvas/Menu/LeaderboardButton"},
 {"wait": 0.5},
 {"screenshot": "leaderboard.png"},
 {"dump": "leaderboard.json"},
 {"press": "HomeCanvas/LeaderboardPopup/Panel/CloseButton"},
 {"press": "HomeCanvas/Menu/LatestGamesButton"},
 {"wait": 0.5},
 {"dump": "latest.json"},
 {"press": "HomeCanvas/LatestGamesPopup/Panel/Rows/Content/LatestGameRowTemplate(Clone)/ReplayButton"},
 {"wait": 0.5},
 {"press": "HomeCanvas/ReplayPopup/Panel/PlayButton"},
 {"waitFor": {"path": "GameCanvas", "active": true}},
 {"expect": {"path": "GameManager", "field": "gameManager.activeLevelNumber", "equals": 3}},
 {"expect": {"path": "GameCanvas/TopBar/LeftBar/LevelRow/LevelText", "field": "Text.text", "equals": "Lv. #3"}}]
JSON
RUN_BG=1 run_game first "$work/play.json" --store activeLevel=5
plan_when_dumped "$work/board.json" "$work/moves.json"
wait_game first

# Registered silently and stored the server's id and name.
id="$(stored first userID)"
name="$(stored first userName)"
[[ "$name" =~ ^Android[0-9]{6}$ ]] || { echo "stored userName is $name"; exit 1; }
[ ${#id} -ge 8 ] || { echo "stored userID is $id"; exit 1; }
[ "$(stored first activeRankedLevel)" = 4 ] || { echo "stored ranked level is $(stored first activeRankedLevel)"; exit 1; }

# Rank, time and grade: three players, the game's time in seconds, a grade badge.
r="$work/results.json"
[ "$(field "$r" $results/Panel/TotalPlayers animatedNumber._value)" = 3 ] || { echo "players: $(field "$r" $results/Panel/TotalPlayers animatedNumber._value)"; exit 1; }
rank="$(field "$r" $results/Panel/RankNumber Text.text)"
[[ "$rank" =~ ^\"[123]\"$ ]] || { echo "rank text $rank"; exit 1; }
desc="$(field "$r" $results/Panel/RankDesc Text.text)"
[ "$desc" = "\"Your rank is ${rank//\"/} out of 3\"" ] || { echo "rank sentence $desc"; exit 1; }
[ "$(field "$r" $results/Panel/ActiveLevelText Text.text)" = '"3"' ] || { echo "level text"; exit 1; }

# The details popup lists the three players of level 3; the own row is marked orange.
mapfile -t names < <(texts "$work/details.json" GameCanvas/DetailsPopup/Panel/Rows/Content Name)
[ "${#names[@]}" = 3 ] || { echo "details rows: ${names[*]}"; exit 1; }
printf '%s\n' "${names[@]}" | grep -qx "$name" || { echo "own name missing from ${names[*]}"; exit 1; }
printf '%s\n' "${names[@]}" | grep -qx Early || { echo "Early missing from ${names[*]}"; exit 1; }

# The leaderboard after going home: podium filled, and the latest games list the ranked game.
first_place="$(field "$work/leaderboard.json" HomeCanvas/LeaderboardPopup/Panel/Podium/First/Name Text.text)"
[ "$first_place" != '"-"' ] || { echo "podium empty"; exit 1; }
mapfile -t levels < <(texts "$work/latest.json" HomeCanvas/LatestGamesPopup/Panel/Rows/Content Level)
[ "${levels[0]:-}" = 3 ] || { echo "latest games: ${levels[*]}"; exit 1; }

# The server saw: the won game (status 1), the next game given up at home (status 0), the replay open.
games="$(server_games | grep " $id$")"
echo "$games" | grep -q "^3 1 " || { echo "no won game: $games"; exit 1; }
echo "$games" | grep -q "^4 0 " || { echo "no given-up game at level 4: $games"; exit 1; }
[ "$(echo "$games" | grep -c '^3 ')" = 2 ] || { echo "no replay game at level 3: $games"; exit 1; }
echo "ranked play: ok ($name, rank ${rank//\"/} of 3)"
