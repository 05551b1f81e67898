# Shared by the demo scripts (sourced): a private prosody on loopback with
# the service's modules. Expects $repo and $work to be set.

# A loopback port nothing listens on; prints it, or fails after 50 tries.
free_port() {
    for _ in $(seq 1 50); do
        local candidate=$((20000 + RANDOM % 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then echo "$candidate"; return; fi
    done
    echo "no free port found" >&2
    return 1
}

# write_prosody_config DOMAIN PORT AUTHENTICATION [EXTRA_LINE...]
# A self-signed certificate for DOMAIN and the configuration
# $work/prosody.cfg.lua (mode 0600) listening for clients on 127.0.0.1:PORT;
# each EXTRA_LINE goes into the global section.
write_prosody_config() {
    local domain="$1" port="$2" authentication="$3"
    shift 3
    mkdir -p "$work/data" "$work/certs"
    openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=$domain" \
        -addext "subjectAltName=DNS:$domain,IP:127.0.0.1" \
        -keyout "$work/certs/$domain.key" -out "$work/certs/$domain.crt" 2>/dev/null
    ( umask 077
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
authentication = "$authentication"
$(printf '%s\n' "$@")
c2s_require_encryption = true
allow_registration = false
log = { { levels = { min = "info" }, to = "file", filename = "$work/prosody.log" } }
VirtualHost "$domain"
    ssl = { certificate = "$work/certs/$domain.crt", key = "$work/certs/$domain.key" }
CFG
    )
}
