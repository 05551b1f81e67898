/*
 * Issues and checks login proofs signed with HMAC-SHA256 under one shared secret. cookiesFor and
 * tokenFor set an expiry of now plus the lifetime and sign it together with the user. validCookies
 * and validToken rebuild the same signed text from what came back and compare the signatures in
 * constant time. All times are seconds passed in by the caller.
 */
#include "service/LoginTickets.h"

#include "base/Digest.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace {
bool sameText(const std::string& a, const std::string& b) {
    // The length check comes first because CRYPTO_memcmp compares a fixed number of bytes; after
    // that, the time taken does not depend on where the two texts differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace

LoginTickets::LoginTickets(std::string secret, int64_t lifetimeSeconds)
    : secret_(std::move(secret)), lifetime_(lifetimeSeconds) {}

std::string LoginTickets::sign(const std::string& text) const {
    return base::Digest::hex(base::Digest::hmacSha256(secret_, text));
}

LoginTickets::Cookies LoginTickets::cookiesFor(const std::string& user, int64_t now) const {
    Cookies c;
    c.q = "u_" + user;
    c.v = std::to_string(now + lifetime_);
    c.t = sign(c.q + "|" + c.v);
    return c;
}

std::string LoginTickets::tokenFor(const std::string& user, int64_t now) const {
    const std::string expiry = std::to_string(now + lifetime_);
    return expiry + "." + sign("token|" + user + "|" + expiry);
}

bool LoginTickets::validCookies(const std::string& user, const Cookies& c, int64_t now) const {
    if (c.q.size() < 3 || c.q.substr(2) != user) return false;
    try {
        // An expiry that does not parse as a number fails, and so does one at or before now; for
        // example, v "100" with now 100 is already expired.
        if (std::stoll(c.v) <= now) return false;
    } catch (...) {
        return false;
    }
    return sameText(c.t, sign(c.q + "|" + c.v));
}

bool LoginTickets::validToken(const std::string& user, const std::string& token, int64_t now) const {
    const auto dot = token.find('.');
    if (dot == std::string::npos) return false;
    const std::string expiry = token.substr(0, dot);
    try {
        if (std::stoll(expiry) <= now) return false;
    } catch (...) {
        return false;
    }
    return sameText(token.substr(dot + 1), sign("token|" + user + "|" + expiry));
}

std::string LoginTickets::newSecret() {
    unsigned char bytes[32];
    RAND_bytes(bytes, sizeof bytes);
    return base::Digest::hex(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}
