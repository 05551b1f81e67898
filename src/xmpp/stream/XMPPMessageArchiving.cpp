/*
 * Archiving module. After authentication it sends one preferences request and remembers its id.
 * The IQ handler consumes only the matching result or error from the server and stores a copy of
 * any returned <pref>. Chat messages going either way reach storage only when the storage accepted
 * configuration.
 */
#include "xmpp/stream/XMPPMessageArchiving.h"

#include "xmpp/stream/XMPPAnswerSender.h"
#include "xmpp/stream/XMPPConstants.h"
#include "xmpp/stream/XMPPStream.h"

namespace {

// Only type "chat" with a non-empty <body> qualifies; groupchat messages and empty bodies are
// skipped.
bool isChatMessageWithBody(const base::XmlElementPtr& message) {
    return message && message->attributeValue("type") == "chat" && message->child("body") &&
           !message->childText("body").empty();
}

}  // namespace

XMPPMessageArchiving::XMPPMessageArchiving(XMPPMessageArchivingStorage* storage,
                                           base::QueuePtr queue)
    : XMPPModule(std::move(queue)), storage_(nullptr) {
    // Storage that refuses configuration is dropped, leaving storage_ null, so nothing is
    // archived.
    if (storage && storage->configureWithParent(*this)) storage_ = storage;
}

base::XmlElementPtr XMPPMessageArchiving::preferences() const {
    std::lock_guard<std::mutex> lock(prefMutex_);
    return preferences_;
}

void XMPPMessageArchiving::xmppStreamDidAuthenticate(XMPPStream& sender) {
    auto iq = base::XmlElement::create("iq");
    const std::string id = XMPPStream::generateUUID();
    iq->setAttribute("type", "get").setAttribute("id", id);
    iq->addChild("pref", XMPPConstants::kArchiveNS);
    {
        std::lock_guard<std::mutex> lock(prefMutex_);
        // Stored before sending so an early reply can already match; a new request replaces the
        // id, so only the latest answer is taken.
        prefRequestId_ = id;
    }
    sender.sendElement(iq);
}

bool XMPPMessageArchiving::xmppStreamDidReceiveIQ(XMPPStream& sender, const base::XmlElementPtr& iq) {
    std::lock_guard<std::mutex> lock(prefMutex_);
    if (prefRequestId_.empty() || iq->attributeValue("id") != prefRequestId_) return false;
    const std::string type = iq->attributeValue("type");
    if (type != "result" && type != "error") return false;
    // The request went to the server: only the server answers it.
    if (!XMPPAnswerSender::isServer(iq->attributeValue("from"), sender.myJID())) return false;
    // Cleared once matched, so a repeated answer with the same id is passed on rather than
    // consumed.
    prefRequestId_.clear();
    if (type == "result") {
        if (auto pref = iq->child("pref", XMPPConstants::kArchiveNS)) preferences_ = pref->copy();
    }
    return true;
}

void XMPPMessageArchiving::xmppStreamDidReceiveMessage(XMPPStream&,
                                                       const base::XmlElementPtr& message) {
    if (storage_ && isChatMessageWithBody(message)) storage_->archiveMessage(message, false);
}

void XMPPMessageArchiving::xmppStreamDidSendMessage(XMPPStream&,
                                                    const base::XmlElementPtr& message) {
    if (storage_ && isChatMessageWithBody(message)) storage_->archiveMessage(message, true);
}
