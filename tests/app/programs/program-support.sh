# Shared by the program tests (sourced): a private home for the client,
# settings that point every address at a closed loopback port (so nothing
# leaves this machine), and starting and ending the client offscreen.

# A fresh folder in $work, removed at exit with any client still in $pid.
work="$(mktemp -d "${TMPDIR:-/tmp}/zarvo-program.XXXXXX")"
pid=""
trap '[[ -n "$pid" ]] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# write_settings FILE: every address of DeploymentAddresses on loopback.
write_settings() {
    local closed="http://127.0.0.1:9"
    cat >"$1" <<JSON
{
  "KX_NavUrl": "$closed/pirun_nav.php", "KX_Debug": 1,
  "ZarvoAdvertService": "$closed/advert", "ZarvoVersionService": "$closed",
  "ZarvoClientConfigService": "$closed", "ZarvoClientIpService": "$closed",
  "ZarvoUsageCollector": "$closed", "ZarvoDevCollector": "$closed",
  "ZarvoOperationsService": "$closed", "ZarvoVerificationService": "$closed",
  "kEmotionServiceBaseUrl": "$closed", "ZarvoWebLoginSite": "$closed",
  "ZarvoBrowserDefaultPage": "$closed/", "ZarvoProductServiceRoot": "$closed",
  "ZarvoServiceWebSite": "$closed", "mapMarkerUrlHost": "$closed/map",
  "ZarvoRedPacketHosts": ["pay.app.localhost"], "ZarvoCookieDomain": ".app.localhost"
}
JSON
}

# The client's environment: offscreen, its own home and runtime folder.
client_env() {
    export QT_QPA_PLATFORM=offscreen
    export ZARVO_HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
    unset ZARVO_RESOURCES ZARVO_BUNDLE_DIR
    # The web engine's sandbox does not run as root (tests only).
    if [[ "$(id -u)" == 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
    mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
}

# wait_for_line FILE PATTERN SECONDS: true once FILE has a line matching.
wait_for_line() {
    local file="$1" pattern="$2" seconds="$3"
    for _ in $(seq 1 $((seconds * 10))); do
        grep -qE "$pattern" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "no line matching \"$pattern\" in $file within ${seconds}s; it holds:" >&2
    tail -n 30 "$file" >&2
    return 1
}

# end_client PID LOG: SIGTERM, as the desktop ends a program; the client
# quits through its event loop (exit status 0) after its will-terminate work.
end_client() {
    local pid="$1" log="$2" status=0
    kill -TERM "$pid"
    for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "the client did not end within 15 s of SIGTERM" >&2
        kill -KILL "$pid"
        return 1
    fi
    wait "$pid" || status=$?
    if [[ $status -ne 0 ]]; then echo "the client ended with status $status" >&2; tail -n 20 "$log" >&2; return 1; fi
    wait_for_line "$log" "the application will terminate" 1
}

# start_client PROGRAM NAME: the client started offscreen in $work with the
# loopback settings, its output in $work/NAME.out and its log in
# $work/NAME.log; its process id in $pid.
start_client() {
    [[ -f "$work/settings.json" ]] || write_settings "$work/settings.json"
    client_env
    cd "$work"
    "$1" --settings "$work/settings.json" >"$work/$2.out" 2>"$work/$2.log" &
    pid=$!
}
