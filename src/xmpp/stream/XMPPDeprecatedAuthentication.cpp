/*
 * Logs in with XEP-0078 in two IQ round trips. The first asks which fields the server takes, and
 * the second sends the username, a digest or password, and the resource. requestId_ matches
 * answers, and step_ tells the first answer from the second. The stream's own id must be known
 * before the second step, because the digest uses it.
 */
#include "xmpp/stream/XMPPDeprecatedAuthentication.h"

#include "xmpp/stream/XMPPConstants.h"
#include "xmpp/stream/XMPPStream.h"

#include "base/Digest.h"

using XMPPConstants::kIQAuthNS;

XMPPDeprecatedAuthentication::XMPPDeprecatedAuthentication(XMPPStream& stream,
                                                           std::string password)
    : stream_(stream), password_(std::move(password)) {}

std::string XMPPDeprecatedAuthentication::digest(const std::string& streamId,
                                                 const std::string& password) {
    // Concatenates the stream id and the password with no separator, then hex-encodes the SHA-1.
    return base::Digest::hex(base::Digest::sha1(streamId + password));
}

// Fails without a user name. Otherwise it keeps the JID's resource, or a random UUID when there is
// none, and asks for the field list.
bool XMPPDeprecatedAuthentication::start(std::string* error) {
    const XMPPJID jid = stream_.myJID();
    if (jid.user().empty()) {
        if (error) *error = "The login needs a user name in the JID.";
        return false;
    }
    resource_ = jid.resource().empty() ? XMPPStream::generateUUID() : jid.resource();
    requestId_ = XMPPStream::generateUUID();
    auto iq = base::XmlElement::create("iq");
    iq->setAttribute("type", "get").setAttribute("id", requestId_);
    iq->addChild("query", kIQAuthNS)->addChild("username")->setText(jid.user());
    step_ = Step::Fields;
    stream_.sendElement(iq);
    return true;
}

XMPPHandleAuthResponse XMPPDeprecatedAuthentication::handleAuth(
    const base::XmlElementPtr& element) {
    // Other stanzas return Continue so the stream can handle them meanwhile.
    if (element->name() != "iq" || element->attributeValue("id") != requestId_)
        return XMPPHandleAuthResponse::Continue;  // not the answer we wait for
    // An error or any other non-result type ends the login.
    if (element->attributeValue("type") != "result") return XMPPHandleAuthResponse::Failed;
    // In the login step, a result means the credentials and resource were accepted.
    if (step_ == Step::Login) return XMPPHandleAuthResponse::Success;

    auto fields = element->child("query", kIQAuthNS);
    if (!fields) return XMPPHandleAuthResponse::Failed;
    // The digest is preferred whenever it is offered, so the plaintext password is sent only when
    // the server offers it alone.
    const bool digestOffered = fields->child("digest") != nullptr;
    const bool passwordOffered = fields->child("password") != nullptr;
    if (!digestOffered && !passwordOffered) return XMPPHandleAuthResponse::Failed;

    // A fresh id stops a late copy of the field answer from being taken as the login answer.
    requestId_ = XMPPStream::generateUUID();
    auto iq = base::XmlElement::create("iq");
    iq->setAttribute("type", "set").setAttribute("id", requestId_);
    auto query = iq->addChild("query", kIQAuthNS);
    query->addChild("username")->setText(stream_.myJID().user());
    if (digestOffered)
        query->addChild("digest")->setText(digest(stream_.streamId(), password_));
    else
        query->addChild("password")->setText(password_);
    query->addChild("resource")->setText(resource_);
    step_ = Step::Login;
    stream_.sendElement(iq);
    return XMPPHandleAuthResponse::Continue;
}
