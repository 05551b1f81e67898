/*
 * Builds chat message stanzas addressed to one peer and writes them on the shared stream; the peer
 * JID is parsed once, at construction. Plain sends write and return, syncSendMessage waits on the
 * stream's write receipt, and isOnline only writes a presence search query. The search domain
 * appended to that query is a process-wide setting behind its own mutex.
 */
#include "xmpp/peers/XmppContact.h"

#include "base/Logger.h"

#include <algorithm>
#include <mutex>

namespace {

// A wait on a receipt with no limit of its own: ten years.
constexpr double kNoTimeLimit = 10 * 365 * 24 * 3600.0;

std::mutex& settingMutex() {
    static std::mutex m;
    return m;
}

std::string& searchDomainSetting() {
    static std::string domain;
    return domain;
}

}  // namespace

XmppContact::XmppContact(XMPPStreamPtr stream, std::string destUserId)
    : xmppStream_(std::move(stream)), destUserId_(std::move(destUserId)), destJid_(XMPPJID::parse(destUserId_)) {}

std::string XmppContact::searchPresenceDomain() {
    std::lock_guard<std::mutex> lock(settingMutex());
    return searchDomainSetting();
}

void XmppContact::setSearchPresenceDomain(const std::string& domain) {
    std::lock_guard<std::mutex> lock(settingMutex());
    searchDomainSetting() = domain;
}

// With no stream the message gets no "from" attribute.
base::XmlElementPtr XmppContact::chatMessage() const {
    auto message = base::XmlElement::create("message", "jabber:client");
    message->setAttribute("type", "chat");
    if (destJid_)
        message->setAttribute("to", destJid_->full());
    if (xmppStream_)
        message->setAttribute("from", xmppStream_->myJID().full());
    return message;
}

bool XmppContact::sendMessage(const std::string& text) {
    if (text.empty())
        return true;
    auto message = chatMessage();
    auto body = message->addChild("body");
    body->setAttribute("msgType", "1");
    body->setAttribute("maType", "1");
    body->setText(text);
    if (xmppStream_)
        xmppStream_->sendElement(message);
    return true;
}

base::XmlElementPtr XmppContact::innerBuildMessageWithText(const std::string& text, const std::string& messageId,
                                                           int32_t msgType, int32_t platform) const {
    if (text.empty())
        return nullptr;
    std::string id = messageId;
    // Dashes are stripped from the id, e.g. "a1-b2-c3" becomes "a1b2c3".
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    auto message = chatMessage();
    auto body = message->addChild("body");
    body->setAttribute("msgType", std::to_string(msgType));
    body->setAttribute("platformType", std::to_string(platform));
    body->setAttribute("id", id);
    body->setText(text);
    return message;
}

bool XmppContact::syncSendMessage(const std::string& text, const std::string& messageId, int32_t msgType,
                                  int32_t platform) {
    auto message = innerBuildMessageWithText(text, messageId, msgType, platform);
    if (!message || !xmppStream_)
        return false;
    BLOG(Info, message->toString());
    auto receipt = xmppStream_->sendElementWithReceipt(message);
    // A missing receipt counts as failure; otherwise the wait is bounded only by kNoTimeLimit on
    // the stream's clock.
    return receipt && receipt->wait(kNoTimeLimit, xmppStream_->clock());
}

bool XmppContact::isOnline() {
    if (!xmppStream_)
        return false;
    auto iq = base::XmlElement::create("iq", "jabber:client");
    iq->setAttribute("from", xmppStream_->myJID().full());
    iq->setAttribute("id", XMPPStream::generateUUID());
    auto query = iq->addChild("query", "jabber:iq:SearchPresence");
    // The raw id is followed directly by the domain setting with no separator added, e.g. "u1" and
    // "@svc" give "u1@svc".
    query->addChild("user")->setText(destUserId_ + searchPresenceDomain());
    // The receipt is dropped, so the result depends neither on the write nor on any answer.
    xmppStream_->sendElementWithReceipt(iq);
    return false;
}
