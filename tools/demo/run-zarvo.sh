#!/usr/bin/env bash
# Starts the whole system on loopback and opens the client:
#  - prosody with the service's modules, its sign-in taking the service's
#    login cookies (a secret shared with the stand-in), two accounts;
#  - the stand-in of the service's HTTP side playing the login side
#    (get_power, verification codes, the web login site) and pointing the
#    client at prosody; the password key's public half in a bundle folder;
#    and a catalogue of emoticon packs that each account's remote key
#    downloads;
#  - the client, signed in as alice through the password login screen.
# Then bob sends alice a message, which the client prints; the client opens
# the chat with bob, answers through the chat's input bar, and bob prints the
# answer he received.
#
# With a display the client's window stays open (close it to end). Without
# one the client runs on the offscreen platform, saves pictures of the login
# screen, the main tabs, the browser and the chat, prints where, and ends
# after its answer was taken.
#
#   tools/demo/run-zarvo.sh [BUILD_DIR]
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$repo/build}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$repo" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target zarvo zarvo-service zarvo-send >/dev/null
build="$(cd "$build" && pwd)"

for tool in prosody prosodyctl openssl; do
    command -v "$tool" >/dev/null || { echo "run-zarvo: $tool is not installed" >&2; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/zarvo-run.XXXXXX")"
chmod 700 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        if kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    done
    [[ -n "${ZARVO_RUN_KEEP:-}" ]] || rm -rf "$work"
}
trap cleanup EXIT

source "$repo/tools/demo/loopback-prosody.sh"

domain="localhost"
xmpp_port="$(free_port)"
mkdir -p "$work/bundle" "$work/home"
( umask 077; openssl rand -hex 32 >"$work/secret" )
# Each account's remote key, which prosody hands the client at sign-in and
# the stand-in's emoticon downloads ask for.
key_a="$(openssl rand -hex 16)"
key_b="$(openssl rand -hex 16)"
( umask 077; printf '{"alice":"%s","bob":"%s"}\n' "$key_a" "$key_b" >"$work/remote-keys.json" )
# The service keeps what prosody routes (zarvo_history_file), and the
# stand-in's history answers from it: a client that stopped half-way through
# a burst gets the rest back through its sync after the next login.
write_prosody_config "$domain" "$xmpp_port" zarvo "zarvo_login_secret = \"$(cat "$work/secret")\"" \
    "zarvo_history_file = \"$work/routed.jsonl\"" \
    "zarvo_remote_keys = { alice = \"$key_a\", bob = \"$key_b\" }"
for user in alice bob; do
    prosodyctl --config "$work/prosody.cfg.lua" register "$user" "$domain" "$(openssl rand -hex 12)" >/dev/null
done
prosody --config "$work/prosody.cfg.lua" -F >"$work/prosody.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$xmpp_port") 2>/dev/null && break
    sleep 0.1
done
echo "run-zarvo: prosody listens on 127.0.0.1:$xmpp_port for $domain"

password_a="$(openssl rand -hex 8)"
password_b="$(openssl rand -hex 8)"
( umask 077
  printf '[{"user":"alice","password":"%s","type":"merchant"},{"user":"bob","password":"%s"}]\n' \
      "$password_a" "$password_b" >"$work/accounts.json" )
service_port="$(free_port)"
# The demonstration's own profile (alice's me tab) lies
# over the stand-in's shared data set, which the tests keep seeing unchanged.
"$build/tools/service/zarvo-service" --port "$service_port" \
    --xmpp-host 127.0.0.1 --xmpp-port "$xmpp_port" --xmpp-domain "$domain" \
    --login-secret-file "$work/secret" --accounts "$work/accounts.json" --bundle-dir "$work/bundle" \
    --code-outbox "$work/codes" --routed-history "$work/routed.jsonl" --user-data "$repo/tools/demo/demo-users.json" \
    --emoticon-keys "$work/remote-keys.json" \
    >"$work/service.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
    grep -q "listening on" "$work/service.out" 2>/dev/null && break
    sleep 0.1
done
service="http://127.0.0.1:$service_port"
red_packet_host="pay.app.localhost"
web="http://www.app.localhost:$service_port"
echo "run-zarvo: the service's stand-in answers on $service (web login site $web)"
echo "run-zarvo: verification codes the stand-in sends are written to $work/codes"

# Every address the client knows is one setting (DeploymentAddresses):
# each points at the stand-in here, so nothing leaves this machine.
cat >"$work/settings.json" <<JSON
{
  "KX_NavUrl": "$service/pirun_nav.php",
  "KX_Debug": 1,
  "ZarvoXmppTrustedCAFile": "$work/certs/$domain.crt",
  "ZarvoAdvertService": "$service/zarvo_advert.php",
  "ZarvoVersionService": "$service/version",
  "ZarvoClientConfigService": "$service/config",
  "ZarvoClientIpService": "$service/ip",
  "ZarvoUsageCollector": "$service/log",
  "ZarvoDevCollector": "$service/devlog",
  "ZarvoOperationsService": "$service/ops",
  "ZarvoVerificationService": "$service/vcode",
  "kEmotionServiceBaseUrl": "$service",
  "ZarvoWebLoginSite": "$web",
  "ZarvoCookieDomain": ".app.localhost",
  "ZarvoBrowserDefaultPage": "$web/mobile/index.jsp",
  "ZarvoProductServiceRoot": "$service",
  "ZarvoServiceWebSite": "$service",
  "ZarvoRedPacketHosts": ["$red_packet_host"],
  "ZarvoPageSignatureSuffix": "$(openssl rand -hex 16)",
  "ZarvoMapTileUrlTemplate": "$service/map/tiles/{z}/{x}/{y}.png",
  "ZarvoGeocoderAddress": "$service/geocoder",
  "mapMarkerUrlHost": "$service/map",
  "ZarvoLocationNmeaLog": "$repo/resources/location/walk-east.nmea",
  "ZarvoMicrophoneFile": "$repo/resources/voice/microphone.wav"
}
JSON

screens="$build/zarvo-screens"
rm -rf "$screens"
client_args=(--settings "$work/settings.json" --account alice --screens "$screens")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    export QT_QPA_PLATFORM=offscreen
    client_args+=(--exit-after-message)
    echo "run-zarvo: no display: the client runs offscreen"
fi
export ZARVO_HOME="$work/home" ZARVO_BUNDLE_DIR="$work/bundle" XDG_RUNTIME_DIR="$work/runtime"
# The web engine will not run its sandbox for root, and the program never
# switches it off by itself: the demonstration does, for root only.
if [[ "$(id -u)" == 0 && -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
: >"$work/client.out"
ZARVO_PASSWORD="$password_a" "$build/src/app/zarvo" "${client_args[@]}" >>"$work/client.out" 2>"$work/client.err" &
client=$!
pids+=($client)
tail -n +1 -f "$work/client.out" --pid "$client" &
for _ in $(seq 1 600); do
    grep -q "^signed in as" "$work/client.out" 2>/dev/null && break
    kill -0 "$client" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q "^signed in as" "$work/client.out"; then
    echo "run-zarvo: the client did not sign in; its log and prosody's follow" >&2
    tail -n 30 "$work/client.err" "$work/prosody.log" >&2 || true
    exit 1
fi
for _ in $(seq 1 300); do
    grep -q "^screens saved in" "$work/client.out" 2>/dev/null && break
    sleep 0.1
done
# bob is a second client with a store of his own: "$work/bob" sends alice
# any kind of message as him (zarvo-send's options, e.g. --kind image --file
# PICTURE); his password stays in a file only its owner reads.
( umask 077
  printf '%s' "$password_b" >"$work/bob.password"
  cat >"$work/bob" <<BOB
#!/usr/bin/env bash
# Sends alice a message as bob: $work/bob --kind KIND [options] (see zarvo-send).
ZARVO_SEND_PASSWORD="\$(cat "$work/bob.password")" exec "$build/tools/demo/zarvo-send" --service "$service" \\
    --key "$work/bundle/pub_key_chat_release" --host 127.0.0.1 --port "$xmpp_port" --domain "$domain" \\
    --ca "$work/certs/$domain.crt" --home "$work/bob-home" --user bob --to "alice@$domain" \\
    --url "http://$red_packet_host:$service_port/redpacket/open.jsp?id=\$RANDOM" "\$@"
BOB
  chmod 700 "$work/bob" )
# bob stays online until alice answers, and prints what he received.
"$work/bob" --text "你好 alice，我是 bob。" --wait-reply 120 >"$work/send.out" 2>"$work/send.err" &
sender=$!
pids+=($sender)
echo "run-zarvo: bob sends alice a message and waits for her answer"
send_status=0
wait "$sender" || send_status=$?
if [[ $send_status -eq 0 ]]; then
    grep "^bob received:" "$work/send.out" | sed 's/^/run-zarvo: /'
    [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] && echo "run-zarvo: send alice more as bob with $work/bob --kind KIND ..."
else
    echo "run-zarvo: bob got no answer" >&2
    cat "$work/send.err" >&2 || true
fi
status=0
wait "$client" || status=$?
sleep 0.2
# The client's log names the hosts of its calls that failed (and the server
# list's): none may lie outside this machine.
outside="$(grep -oE '[a-z][a-z0-9+.-]*://[^/: "]+' "$work/client.err" "$work/client.out" 2>/dev/null |
           sed -E 's#.*://##' | sort -u |
           grep -vE '^(127\.[0-9.]+|localhost|([a-z0-9-]+\.)*localhost|\[?::1\]?)$' || true)"
if [[ -n "$outside" ]]; then
    echo "run-zarvo: the client called hosts outside this machine:" >&2
    printf '  %s\n' $outside >&2
    exit 1
fi
echo "run-zarvo: every host the client named was on this machine"
[[ $status -ne 0 ]] && exit $status
exit $send_status
