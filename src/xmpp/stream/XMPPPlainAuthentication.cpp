/*
 * Runs SASL PLAIN as a one-round exchange: start() takes the user from the stream's JID and writes
 * one auth element carrying the Base64 message, and handleAuth() then maps the server's single
 * answer to success or failure.
 */
#include "xmpp/stream/XMPPPlainAuthentication.h"

#include "xmpp/stream/XMPPConstants.h"
#include "xmpp/stream/XMPPStream.h"

#include "base/Base64.h"

XMPPPlainAuthentication::XMPPPlainAuthentication(XMPPStream& stream, std::string password)
    : stream_(stream), password_(std::move(password)) {}

std::string XMPPPlainAuthentication::message(const std::string& authzid, const std::string& user,
                                             const std::string& password) {
    // The three fields are joined by NUL bytes before encoding; for an empty authzid, user
    // "juliet" and password "pw", the raw text is "\0juliet\0pw".
    std::string raw = authzid;
    raw += '\0';
    raw += user;
    raw += '\0';
    raw += password;
    return base::Base64::encode(raw);
}

bool XMPPPlainAuthentication::start(std::string* error) {
    const std::string user = stream_.myJID().user();
    if (user.empty()) {
        if (error) *error = "PLAIN needs a user name in the JID.";
        return false;
    }
    auto auth = base::XmlElement::create("auth", XMPPConstants::kSASLNS);
    auth->setAttribute("mechanism", kMechanismName);
    auth->setText(message({}, user, password_));
    stream_.sendElement(auth);
    return true;
}

// Any element not named success counts as a failure, so this mechanism never answers Continue.
XMPPHandleAuthResponse XMPPPlainAuthentication::handleAuth(const base::XmlElementPtr& element) {
    if (element->name() == "success") return XMPPHandleAuthResponse::Success;
    return XMPPHandleAuthResponse::Failed;
}
