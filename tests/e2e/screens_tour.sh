#!/usr/bin/env bash
# Every screen a new player meets, photographed at three screen sizes into <build-dir>/screenshots/:
# the tutorial, a game, the score popups of a cleared row, the results and
# pause popups, level 3's results over the boost bar with the ad banner strip under it, the HUD of a level with ten branches, and, against the development server with players
# whose names are in other scripts, the ranked HUD, results, details popup, leaderboard, latest games'
# replay popup and the name dialog with its "Username already exist!" message.
source "$(dirname "$0")/lib/common.sh"
shots="$(shots_dir)"
planned_play_server
GAME_ARGS=(--seed 11 --set deviceTime=12:00)

# Players of ranked level 3; the own player has a Chinese name.
own="$(devserver_get /users/register username=张伟伟 deviceID=d0 device_Lang=Chinese userPlatform=Linux | json_key _id)"
for who in Дмитрий "محمد علي" Early; do
  p="$(devserver_get /users/register username="$who" deviceID="d-$who" device_Lang=English userPlatform=Linux | json_key _id)"
  g="$(devserver_get /users/startGame userID="$p" level=3 | json_key _id)"
  devserver_get /__test/clock advanceMs=30000 > /dev/null
  devserver_get /users/endGame gameID="$g" status=1 > /dev/null
done

# Level 1's fixed layout (see shell_results.sh): the second move clears yellow, the fourth sky blue.
move() {
  printf ' {"tapObject": "Board/%s"}, {"wait": 0.3}, {"tapObject": "Board/%s"}, {"wait": %s},\n' "$1" "$2" "$3"
}

shoot() { printf ' {"screenshot": "%s/%s_%s.png"},\n' "$shots" "$1" "$size"; }

for size in 540x1170 1080x2340 768x1024; do
  # A level-1 game with ads on: banner strip, score popups, results and pause.
  {
    echo '[ {"wait": 0.5}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 2},'
    shoot game
    move LeftTree/Branch0/Slot1 RightTree/Branch3/Slot2 2
    move RightTree/Branch1/Slot1 LeftTree/Branch2/Slot2 0.9
    shoot score
    echo ' {"wait": 1.5},'
    move RightTree/Branch1/Slot2 RightTree/Branch3/Slot2 2
    move LeftTree/Branch0/Slot2 LeftTree/Branch2/Slot2 0.9
    shoot score_combo
    echo ' {"wait": 6}, {"expect": {"path": "GameCanvas/ResultsPopup", "active": true}},'
    shoot results
    echo ' {"press": "GameCanvas/ResultsPopup/Panel/NextLevelButton"}, {"wait": 1},'
    echo ' {"press": "GameCanvas/TopBar/PauseButton"}, {"wait": 0.5},'
    shoot pause
    echo ' {"wait": 0}]'
  } > "$work/puzzle.json"
  rm -rf "$work/puzzle"
  run_game puzzle "$work/puzzle.json" --screen "$size" --store activeLevel=1 --store userName=Tester \
    --store userID=e2e-user

  # Level 3 won with ads on: the banner strip under the boost bar.
  {
    echo '[ {"wait": 0.5}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 3},'
    echo ' {"dump": "board.json"}, {"include": "moves.json"},'
    echo ' {"waitFor": {"path": "GameCanvas/ResultsPopup/Panel/NextLevelButton", "active": true, "seconds": 20}},'
    shoot banner
    echo ' {"wait": 0}]'
  } > "$work/banner.json"
  rm -rf "$work/banner" "$work/board.json" "$work/moves.json"
  RUN_BG=1 run_game banner "$work/banner.json" --screen "$size" --store activeLevel=3 --store userName=Tester \
    --store userID=e2e-user
  plan_when_dumped "$work/board.json" "$work/moves.json"
  wait_game banner

  # The tutorial of a fresh install: the welcome banner, then the hand over the first bird.
  {
    echo '[ {"wait": 0.5}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 1.5},'
    shoot tutorial
    echo ' {"wait": 3},'
    shoot tutorial_hint
    echo ' {"wait": 0}]'
  } > "$work/tutorial.json"
  rm -rf "$work/tutorial"
  run_game tutorial "$work/tutorial.json" --screen "$size" --store userName=Tester --store userID=e2e-user \
    --set adsFailLoads=true

  # The ranked game and its screens.
  results=GameCanvas/RankedResultsPopup
  {
    echo '[ {"wait": 1},'
    shoot home
    echo ' {"dump": "home.json"},'
    echo ' {"press": "HomeCanvas/Menu/RankedButton"}, {"waitFor": {"path": "GameCanvas", "active": true}}, {"wait": 3},'
    shoot hud_ranked
    echo ' {"dump": "board.json"}, {"include": "moves.json"},'
    echo " {\"waitFor\": {\"path\": \"$results/Panel/DetailsButton\", \"active\": true, \"seconds\": 20}},"
    shoot ranked_results
    echo " {\"press\": \"$results/Panel/DetailsButton\"}, {\"waitFor\": {\"path\": \"GameCanvas/DetailsPopup\", \"active\": true}}, {\"wait\": 0.5},"
    shoot details
    echo ' {"press": "GameCanvas/DetailsPopup/Panel/CloseButton"},'
    echo " {\"press\": \"$results/Panel/NextLevelButton\"}, {\"waitFor\": {\"path\": \"$results\", \"active\": false}},"
    echo ' {"press": "GameCanvas/TopBar/PauseButton"}, {"wait": 0.5}, {"press": "GameCanvas/PausePopup/Panel/HomeButton"},'
    echo ' {"waitFor": {"path": "HomeCanvas/Menu/LatestGamesButton", "active": true}},'
    echo ' {"waitFor": {"path": "HomeCanvas/Menu/LeaderboardButton/RanksLoading", "active": false}}, {"wait": 0.5},'
    echo ' {"press": "HomeCanvas/Menu/LeaderboardButton"}, {"wait": 0.5},'
    shoot leaderboard
    echo ' {"press": "HomeCanvas/LeaderboardPopup/Panel/CloseButton"},'
    echo ' {"press": "HomeCanvas/Menu/LatestGamesButton"}, {"wait": 0.5},'
    echo ' {"press": "HomeCanvas/LatestGamesPopup/Panel/Rows/Content/LatestGameRowTemplate(Clone)/ReplayButton"}, {"wait": 0.5},'
    shoot replay
    echo ' {"press": "HomeCanvas/ReplayPopup/Panel/CancelButton"}, {"press": "HomeCanvas/LatestGamesPopup/Panel/CloseButton"},'
    echo ' {"press": "HomeCanvas/Menu/UsernameText/NameButton"}, {"wait": 0.5},'
    echo ' {"type": {"path": "HomeCanvas/FirstRunName/NameDialog/Panel/Field", "text": "Early"}},'
    echo ' {"press": "HomeCanvas/FirstRunName/NameDialog/Panel/ApplyButton"}, {"wait": 0.8},'
    shoot name_exists
    echo ' {"wait": 0}]'
  } > "$work/ranked.json"
  rm -rf "$work/ranked" "$work/board.json" "$work/moves.json"
  RUN_BG=1 run_game ranked "$work/ranked.json" --screen "$size" --store "userName=张伟伟" --store "userID=$own" \
    --store activeLevel=5 --store activeRankedLevel=3 --set adsFailLoads=true
  plan_when_dumped "$work/board.json" "$work/moves.json"
  wait_game ranked

  for f in game score score_combo results pause banner tutorial tutorial_hint home hud_ranked ranked_results details \
    leaderboard replay name_exists; do
    [ -s "$shots/${f}_$size.png" ] || { echo "no $f screenshot at $size"; exit 1; }
  done
  # The UI is drawn over the scene: the RANKED button's cream face, not the grass behind it.
  read -r r g b < <(python3 "$E2E_LIB/png_pixel.py" "$shots/home_$size.png" \
    $(python3 "$E2E_LIB/clicks.py" button "$work/home.json" HomeCanvas/Menu/RankedButton))
  [ "$r" -gt 230 ] && [ "$g" -gt 220 ] && [ "$b" -gt 200 ] ||
    { echo "home at $size: the RANKED button's centre is $r $g $b, not its cream face"; exit 1; }
done

# Ten branches on a tall phone: the top birds stay clear of the level panel.
for size in 1080x1920 1080x2340; do
  { echo '[ {"wait": 0.5}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 2},'; shoot hud_level30; echo ' {"wait": 0}]'; } \
    > "$work/level30.json"
  rm -rf "$work/level30"
  run_game level30 "$work/level30.json" --screen "$size" --store activeLevel=30 --store userName=Tester \
    --store userID=e2e-user --set adsFailLoads=true
  [ -s "$shots/hud_level30_$size.png" ] || { echo "no level-30 screenshot at $size"; exit 1; }
done
echo "screens tour: ok"
