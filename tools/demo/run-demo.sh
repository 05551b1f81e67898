#!/usr/bin/env bash
# Starts prosody on loopback with a generated configuration (free port,
# self-signed certificate, two fresh accounts), runs zarvo-demo against it
# and stops prosody again.
#
#   tools/demo/run-demo.sh [BUILD_DIR]
#
# BUILD_DIR defaults to ./build; zarvo-demo is built there when missing.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$repo/build}"
demo="$build/tools/demo/zarvo-demo"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$repo" -B "$build" -G Ninja -DZARVO_BUILD_TESTS=OFF -DZARVO_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target zarvo-demo >/dev/null

for tool in prosody prosodyctl openssl; do
    command -v "$tool" >/dev/null || { echo "run-demo: $tool is not installed" >&2; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/zarvo-demo.XXXXXX")"
prosody_pid=""
cleanup() {
    if [[ -n "$prosody_pid" ]] && kill -0 "$prosody_pid" 2>/dev/null; then
        kill "$prosody_pid" 2>/dev/null || true
        wait "$prosody_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

source "$repo/tools/demo/loopback-prosody.sh"
port="$(free_port)"
domain="localhost"
write_prosody_config "$domain" "$port" internal_hashed "zarvo_history_file = \"$work/routed.jsonl\""

password_a="$(openssl rand -hex 12)"
password_b="$(openssl rand -hex 12)"
printf '%s\n%s\n' "$password_a" "$password_a" | prosodyctl --config "$work/prosody.cfg.lua" adduser "alice@$domain" >/dev/null
printf '%s\n%s\n' "$password_b" "$password_b" | prosodyctl --config "$work/prosody.cfg.lua" adduser "bob@$domain" >/dev/null

prosody --config "$work/prosody.cfg.lua" -F >"$work/prosody.out" 2>&1 &
prosody_pid=$!

for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    kill -0 "$prosody_pid" 2>/dev/null || { cat "$work/prosody.out" "$work/prosody.log" >&2 2>/dev/null; exit 1; }
    sleep 0.1
done
echo "run-demo: prosody listens on 127.0.0.1:$port for $domain"

status=0
ZARVO_DEMO_PASSWORD_A="$password_a" ZARVO_DEMO_PASSWORD_B="$password_b" \
    "$demo" --host 127.0.0.1 --port "$port" --domain "$domain" --ca "$work/certs/$domain.crt" \
    --user-a alice --user-b bob --home "$work/home" --routed-history "$work/routed.jsonl" || status=$?
if [[ $status -ne 0 ]]; then
    echo "run-demo: prosody log follows" >&2
    cat "$work/prosody.log" >&2 2>/dev/null || true
fi
exit $status
