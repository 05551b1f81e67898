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

# A port nothing listens on.
port=""
for _ in $(seq 1 50); do
    candidate=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
        port="$candidate"
        break
    fi
done
[[ -n "$port" ]] || { echo "run-demo: no free port found" >&2; exit 1; }

domain="localhost"
mkdir -p "$work/data" "$work/certs"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=$domain" \
    -addext "subjectAltName=DNS:$domain,IP:127.0.0.1" \
    -keyout "$work/certs/$domain.key" -out "$work/certs/$domain.crt" 2>/dev/null

cat >"$work/prosody.cfg.lua" <<CFG
run_as_root = true
daemonize = false
pidfile = "$work/prosody.pid"
data_path = "$work/data"
certificates = "$work/certs"
plugin_paths = { "$repo/tools/service/prosody" }
interfaces = { "127.0.0.1" }
local_interfaces = { "127.0.0.1" }
c2s_ports = { $port }
s2s_ports = {}
component_ports = {}
http_ports = {}
https_ports = {}
c2s_direct_tls_ports = {}
modules_enabled = { "roster", "saslauth", "tls", "disco", "ping", "posix", "zarvo_service" }
modules_disabled = { "s2s" }
authentication = "internal_hashed"
c2s_require_encryption = true
allow_registration = false
log = { { levels = { min = "info" }, to = "file", filename = "$work/prosody.log" } }
VirtualHost "$domain"
    ssl = { certificate = "$work/certs/$domain.crt", key = "$work/certs/$domain.key" }
CFG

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
    --user-a alice --user-b bob --home "$work/home" || status=$?
if [[ $status -ne 0 ]]; then
    echo "run-demo: prosody log follows" >&2
    cat "$work/prosody.log" >&2 2>/dev/null || true
fi
exit $status
