#!/usr/bin/env bash
# The first start and ranked play of ranked_play.sh over HTTPS and WSS: the development server has a
# certificate from a test authority that the game trusts through tlsCaFile. Every request of the game
# and the live socket went over TLS, and no connection came in plain text. Then a certificate for
# another host, an expired one and one from an unknown authority: each refused, logged with the reason,
# and the Ranked button brings "Connection Error!".
E2E_TLS=1
source "$(dirname "$0")/ranked_play.sh"

[[ "$DEVSERVER_URL" == https://* && "$DEVSERVER_SOCKET_URL" == wss://* ]] || { echo "not TLS: $DEVSERVER_URL"; exit 1; }
devserver_get /__test/stats | python3 -c '
import json, sys
s = json.load(sys.stdin)
paths = ["/users/register", "/users/startGame", "/users/endGame", "/users/getRankedList",
         "/users/getLatestGames", "/users/getGameRankUsers", "/users/getGlobalLastThreeGames", "/remote-config"]
missing = [p for p in paths if s["requests"].get(p, 0) < 1]
assert not missing, "never requested over TLS: %s" % missing
assert s["hello"] >= 1, "no socket hello over WSS"
assert s["tlsFailures"] == 0, "%d connections failed their TLS handshake" % s["tlsFailures"]'
grep -q "^gameserver: socket connected" "$DEVSERVER_LOG" || { echo "no socket"; exit 1; }
if grep -E "failed: |TLS certificate refused" "$work/first.log"; then echo "a request failed"; exit 1; fi

cat > "$work/refused.json" <<'JSON'
[{"wait": 1},
 {"press": "HomeCanvas/Menu/RankedButton"},
 {"waitFor": {"path": "MessageCanvas/PopupMessage(Clone)/Desc", "field": "Text.text", "equals": "Connection Error!"}},
 {"expect": {"path": "HomeCanvas", "active": true}},
 {"expect": {"path": "GameCanvas", "active": false}}]
JSON
declare -A curl_reason=([otherhost]="no alternative certificate subject name matches target host name '127.0.0.1'"
  [expired]="certificate has expired" [untrusted]="unable to get local issuer certificate")
declare -A socket_reason=([otherhost]="it is not for 127.0.0.1" [expired]="certificate has expired"
  [untrusted]="unable to get local issuer certificate")
for cert in otherhost expired untrusted; do
  devserver_stop
  E2E_TLS_CERT=$cert devserver_start --test-faults
  run_game "refused-$cert" "$work/refused.json" --store activeLevel=5 --store userName=Tls --store userID=0123456789abcdef
  log="$work/refused-$cert.log"
  grep -q "HTTP GET $DEVSERVER_URL/users/startGame?.* failed: .*${curl_reason[$cert]}" "$log" ||
    { tail -20 "$log"; echo "$cert: no refused request in the log"; exit 1; }
  grep -q "socket $DEVSERVER_SOCKET_URL: TLS certificate refused: ${socket_reason[$cert]}" "$log" ||
    { tail -20 "$log"; echo "$cert: no refused socket in the log"; exit 1; }
  ! grep -E "^gameserver: (GET|socket connected)|ERR_SSL_HTTP_REQUEST" "$DEVSERVER_LOG" ||
    { echo "$cert: the server served something"; exit 1; }
done
echo "ranked play over TLS: ok"
