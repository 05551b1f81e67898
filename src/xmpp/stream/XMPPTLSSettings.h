#pragma once
#include <string>

// How the server's certificate is checked when the stream starts TLS.
struct XMPPTLSSettings {
    // Name the certificate must carry (a host name or an IP address).
    std::string peerName;
    // PEM file of trusted certificates; the system roots when empty.
    std::string caFile;
    // Skips the check altogether (never set by default).
    bool allowInvalid = false;
};
