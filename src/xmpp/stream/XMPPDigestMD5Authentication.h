#pragma once
#include "xmpp/stream/XMPPSASLAuthentication.h"

#include <map>
#include <string>

// SASL DIGEST-MD5 (RFC 2831) with qop "auth": answers the server's
// challenge with the digest response, then checks the server's rspauth
// before it accepts success.
class XMPPDigestMD5Authentication : public XMPPSASLAuthentication {
public:
    static constexpr const char* kMechanismName = "DIGEST-MD5";

    XMPPDigestMD5Authentication(XMPPStream& stream, std::string password);

    std::string mechanismName() const override { return kMechanismName; }
    bool start(std::string* error) override;
    XMPPHandleAuthResponse handleAuth(const base::XmlElementPtr& element) override;
    // Only a digest of the password crosses the wire.
    bool revealsCredentials() const override { return false; }

    // The directives of a challenge: Base64 text decoded, split at commas
    // outside quotes, each "key=value" trimmed, quotes around a value dropped.
    static std::map<std::string, std::string> dictionaryFromChallenge(
        const base::XmlElementPtr& challenge);
    static std::map<std::string, std::string> parseDirectives(const std::string& text);

    // The hex digest of RFC 2831 (qop auth, nc 00000001). `method` is
    // "AUTHENTICATE" for the client's response and "" for the server's rspauth.
    static std::string digest(const std::string& user, const std::string& realm,
                              const std::string& password, const std::string& nonce,
                              const std::string& cnonce, const std::string& digestURI,
                              const std::string& method = "AUTHENTICATE");

    // The directives sent in the response (before Base64).
    std::string fullResponse() const;
    // Fixes the client nonce (a new identifier otherwise).
    void setCnonce(const std::string& cnonce) { cnonce_ = cnonce; }
    const std::string& realm() const { return realm_; }
    const std::string& digestURI() const { return digestURI_; }

private:
    XMPPHandleAuthResponse handleFirstChallenge(const base::XmlElementPtr& element);
    bool rspauthMatches(const std::string& rspauth) const;

    XMPPStream& stream_;
    std::string password_;
    bool awaitingChallenge_ = true;
    std::string username_, realm_, nonce_, cnonce_, digestURI_;
};
