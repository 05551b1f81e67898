#pragma once
#include <cstdint>
#include <string>

// What the service's HTTP side issues to prove a login to its chat server,
// signed with the secret both share (the prosody module mod_auth_zarvo
// checks the same forms):
//  - the three web cookies "_q", "_v", "_t": q is "u_" and the user name, v
//    the expiry in seconds since 1970, t the hexadecimal HMAC-SHA256 of
//    q + "|" + v;
//  - the verification-code token "<expiry>.<HMAC-SHA256 of "token|" + user
//    + "|" + expiry>".
class LoginTickets {
public:
    struct Cookies {
        std::string q;
        std::string v;
        std::string t;
    };

    LoginTickets(std::string secret, int64_t lifetimeSeconds = 86400);

    Cookies cookiesFor(const std::string& user, int64_t now) const;
    std::string tokenFor(const std::string& user, int64_t now) const;
    bool validCookies(const std::string& user, const Cookies& cookies, int64_t now) const;
    bool validToken(const std::string& user, const std::string& token, int64_t now) const;

    // A new random secret: 32 bytes as hexadecimal.
    static std::string newSecret();

private:
    std::string sign(const std::string& text) const;

    std::string secret_;
    int64_t lifetime_;
};
