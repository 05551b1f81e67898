#pragma once
#include <optional>
#include <string>
#include <vector>

// The addresses of the service's red-packet and collection pages as a chat
// opens them. The user name, the page signature and the remote key go only
// to pages on the configured red-packet or collection host (same scheme,
// host and port); any other address from a message opens bare.
class PaymentPageAddress {
public:
    PaymentPageAddress() = delete;

    // The MD5 (32 upper-case hexadecimal digits) of the user name followed
    // by the signature suffix the service issued.
    static std::string signature(const std::string& userName, const std::string& suffix);
    // Whether the address lies on one of the hosts (same scheme, host and port).
    static bool onHost(const std::string& address, const std::vector<std::optional<std::string>>& hosts);
    // "username=..&sign=..&company=velko&user_id=..&rk=..", values percent-encoded.
    static std::string credentialQuery(const std::string& userName, const std::string& sign,
                                       const std::string& peerId, const std::string& remoteKey);
    // The page of a tapped red-packet or collection row: with the
    // credentials only on a configured host.
    static std::string forRow(const std::string& address, const std::vector<std::optional<std::string>>& hosts,
                              const std::string& credentials);
    // A new red packet or collection, from the configured page's base address.
    static std::string forNewPayment(const std::string& base, const std::string& credentials);
};
