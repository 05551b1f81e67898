#pragma once
#include "xmpp/stream/XMPPSASLAuthentication.h"

#include <string>

// The non-SASL login of XEP-0078: asks the server which fields it takes,
// then logs in with the digest (SHA-1 of stream id and password) when the
// server offers it, else with the password. The resource is bound by the
// login itself, so no stream restart follows.
class XMPPDeprecatedAuthentication : public XMPPSASLAuthentication {
public:
    XMPPDeprecatedAuthentication(XMPPStream& stream, std::string password);

    std::string mechanismName() const override { return "jabber:iq:auth"; }
    bool start(std::string* error) override;
    XMPPHandleAuthResponse handleAuth(const base::XmlElementPtr& element) override;
    bool shouldResendOpeningNegotiationAfterSuccessfulAuthentication() const override {
        return false;
    }

    // Lower-case hex SHA-1 of stream id and password.
    static std::string digest(const std::string& streamId, const std::string& password);
    // The resource the login binds.
    const std::string& resource() const { return resource_; }

private:
    enum class Step { Fields, Login };
    XMPPStream& stream_;
    std::string password_;
    std::string requestId_;
    std::string resource_;
    Step step_ = Step::Fields;
};
