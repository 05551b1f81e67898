/*
 * Builds the elements that the stream writes itself and classifies what it reads. Every builder
 * creates a fresh element tree, and the reply builders copy the id from the request and turn its
 * from into to. The test functions only read their argument and assume it is not null, except
 * streamErrorCondition, which accepts null.
 */
#include "xmpp/stream/XMPPStanzas.h"

#include "xmpp/stream/XMPPConstants.h"

using namespace XMPPConstants;

std::string XMPPStanzas::streamHeader(const std::string& domain) {
    // The domain is sanitized, then escaped for use inside a quoted attribute, before it goes into
    // the to attribute.
    return "<?xml version='1.0'?><stream:stream to='" +
           base::XmlElement::escape(base::XmlElement::sanitize(domain), true) +
           "' xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
           "version='1.0'>";
}

base::XmlElementPtr XMPPStanzas::startTLS() {
    return base::XmlElement::create("starttls", kTLSNS);
}

base::XmlElementPtr XMPPStanzas::bindRequest(const std::string& id, const std::string& resource) {
    auto iq = base::XmlElement::create("iq", kClientNS);
    iq->setAttribute("type", "set").setAttribute("id", id);
    auto bind = iq->addChild("bind", kBindNS);
    // With an empty resource the bind element stays empty, so the server chooses the resource.
    if (!resource.empty()) bind->addChild("resource")->setText(resource);
    return iq;
}

base::XmlElementPtr XMPPStanzas::sessionRequest(const std::string& id) {
    auto iq = base::XmlElement::create("iq", kClientNS);
    iq->setAttribute("type", "set").setAttribute("id", id);
    iq->addChild("session", kSessionNS);
    return iq;
}

base::XmlElementPtr XMPPStanzas::registerRequest(const std::string& id, const std::string& user,
                                                 const std::string& password) {
    auto iq = base::XmlElement::create("iq", kClientNS);
    iq->setAttribute("type", "set").setAttribute("id", id);
    auto query = iq->addChild("query", kRegisterNS);
    query->addChild("username")->setText(user);
    query->addChild("password")->setText(password);
    return iq;
}

base::XmlElementPtr XMPPStanzas::resultFor(const base::XmlElementPtr& iq) {
    auto reply = base::XmlElement::create("iq", kClientNS);
    reply->setAttribute("type", "result");
    // Attributes the request lacks are left out; an iq without from gets a reply without to.
    if (iq->hasAttribute("id")) reply->setAttribute("id", iq->attributeValue("id"));
    if (iq->hasAttribute("from")) reply->setAttribute("to", iq->attributeValue("from"));
    return reply;
}

base::XmlElementPtr XMPPStanzas::serviceUnavailableFor(const base::XmlElementPtr& iq) {
    auto reply = base::XmlElement::create("iq", kClientNS);
    reply->setAttribute("type", "error");
    if (iq->hasAttribute("id")) reply->setAttribute("id", iq->attributeValue("id"));
    if (iq->hasAttribute("from")) reply->setAttribute("to", iq->attributeValue("from"));
    // Only the first child of the request is echoed, as a deep copy, ahead of the error element.
    if (!iq->children().empty()) reply->addChild(iq->children().front()->copy());
    auto error = reply->addChild("error", kClientNS);
    error->setAttribute("type", "cancel");
    error->addChild("service-unavailable", kStanzaErrorsNS);
    return reply;
}

base::XmlElementPtr XMPPStanzas::streamError(const std::string& condition) {
    auto error = base::XmlElement::create("error", kStreamsNS);
    // The prefix makes the element serialize as stream:error, which the server expects.
    error->setPrefix("stream");
    error->addChild(condition, kStreamErrorsNS);
    return error;
}

bool XMPPStanzas::isStanza(const base::XmlElementPtr& element) {
    const std::string& n = element->name();
    // An element with no namespace counts as a stanza, since stanzas inherit jabber:client from
    // the stream.
    return (n == "iq" || n == "message" || n == "presence") &&
           (element->xmlns().empty() || element->xmlns() == kClientNS);
}

bool XMPPStanzas::isStreamError(const base::XmlElementPtr& element) {
    // Accepts three spellings: the streams namespace, a stream prefix, or a name that still
    // carries the prefix.
    if (element->name() == "error" &&
        (element->xmlns() == kStreamsNS || element->prefix() == "stream"))
        return true;
    return element->name() == "stream:error";
}

std::string XMPPStanzas::streamErrorCondition(const base::XmlElementPtr& error) {
    if (!error) return {};
    for (const auto& child : error->children()) {
        // The first child in the stream-errors namespace that is not text is the condition; for
        // <stream:error><conflict/><text/></stream:error> the result is conflict.
        if (child->xmlns() == kStreamErrorsNS && child->name() != "text") return child->name();
    }
    return {};
}

bool XMPPStanzas::isPingRequest(const base::XmlElementPtr& iq) {
    return iq->name() == "iq" && iq->attributeValue("type") == "get" &&
           iq->child("ping", kPingNS) != nullptr;
}

bool XMPPStanzas::isRequest(const base::XmlElementPtr& iq) {
    // A missing type reads as an empty string, which is not a request.
    const std::string type = iq->attributeValue("type");
    return type == "get" || type == "set";
}
