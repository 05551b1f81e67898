#pragma once
#include "xmpp/stream/XMPPSASLAuthentication.h"

#include <string>

// SASL PLAIN (RFC 4616): one auth element carrying
// base64("\0" user "\0" password), then success or failure.
class XMPPPlainAuthentication : public XMPPSASLAuthentication {
public:
    static constexpr const char* kMechanismName = "PLAIN";

    XMPPPlainAuthentication(XMPPStream& stream, std::string password);

    std::string mechanismName() const override { return kMechanismName; }
    bool start(std::string* error) override;
    XMPPHandleAuthResponse handleAuth(const base::XmlElementPtr& element) override;

    // The Base64 message for the auth element.
    static std::string message(const std::string& authzid, const std::string& user,
                               const std::string& password);

private:
    XMPPStream& stream_;
    std::string password_;
};
