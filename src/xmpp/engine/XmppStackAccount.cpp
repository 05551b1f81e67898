// Account requests and the customer-service hand-over stanzas.
#include "xmpp/engine/XmppStack.h"

#include "xmpp/stanzas/XmppAccountIqs.h"
#include "xmpp/stanzas/XmppTransferStanzas.h"

#include "base/Logger.h"

using A = XmppAccountIqs;

// Builds each account request as an IQ whose id is a fresh UUID, sends it through syncIq and hands
// the answer to a parser from the account IQ helpers; syncIq's refusals yield nullptr. syncIq is
// the only path to the IQ manager. It refuses on "xmppRunningQueue" and keys the wait by the IQ's
// own id, so every request here must be made off that queue. The hand-over stanzas go the other
// way: the transfer helpers build them and they are sent without waiting for their receipt.
base::XmlElementPtr XmppStack::syncIq(const base::XmlElementPtr& iq) {
    if (!iq) return nullptr;
    if (isOnXmppQueue()) {
        // The answer is delivered on this very queue: it could never arrive.
        BLOG(Error, "a synchronous request on " << kQueueName << " is refused");
        return nullptr;
    }
    // The id attribute set by the builder is the key the manager matches the answer against, so
    // each IQ needs a distinct id, as the UUIDs give.
    return iqManager_->syncSendIq(iq, iq->attributeValue("id"));
}

std::optional<std::string> XmppStack::getRemoteLoginKey() {
    return A::remoteLoginKeyOf(syncIq(A::getRemoteLoginKey(XMPPStream::generateUUID())));
}

std::optional<std::string> XmppStack::getMZPForPirun() {
    return A::mzpOf(syncIq(A::getMZPForPirun(XMPPStream::generateUUID())));
}

std::optional<std::string> XmppStack::getDepInfoWithUin(const std::string& uin) {
    // The domain is read under mutex_ at call time, so a later setDomain affects only later
    // requests.
    return A::depInfoOf(syncIq(A::getDepInfoWithUin(uin, domain(), XMPPStream::generateUUID())));
}

std::optional<std::string> XmppStack::getUin() {
    return A::uinOf(syncIq(A::getUin(domain(), XMPPStream::generateUUID())));
}

void XmppStack::checkInternalVersion(const std::string& clientName, int64_t version) {
    auto reply = syncIq(A::checkInternalVersion(clientName, version, XMPPStream::generateUUID()));
    // Only an answered request is logged; the reply is not otherwise used.
    if (reply) BLOG(Info, reply->toString());
}

std::optional<base::Value> XmppStack::queryRosterList() {
    return A::rosterOf(syncIq(A::queryRosterList(XMPPStream::generateUUID())));
}

base::Value XmppStack::getRecentContact() {
    syncIq(A::getRecentContact(XMPPStream::generateUUID()));
    return nullptr;
}

void XmppStack::syncSendSearchPresence() {
    // Fixed test accounts of the search service.
    static const std::vector<std::string> users = {
        "test1@search.example.com", "test2@search.example.com", "test3@search.example.com",
        "test4@search.example.com", "test5@search.example.com"};
    // Goes straight to the stream, with no receipt, unlike the sendWithoutWaiting callers below.
    xmppStream_->sendElement(A::syncSendSearchPresence(myFullJid(), XMPPStream::generateUUID(), users));
}

std::optional<std::string> XmppStack::getJsonStringWithDictionary(const base::Value& dictionary) {
    return XmppTransferStanzas::getJsonStringWithDictionary(dictionary);
}

void XmppStack::chatTransferFrom(const std::string& from, const std::string& to,
                                 const std::string& user, const std::string& reson,
                                 const std::string& chatId, const std::string& msgId) {
    // The builder may yield several stanzas; each is sent in order, with a receipt nobody waits
    // for.
    for (const auto& stanza : XmppTransferStanzas::chatTransferFrom(from, to, user, reson, chatId,
                                                                    msgId, myFullJid(),
                                                                    getMaType())) {
        sendWithoutWaiting(stanza);
    }
}

void XmppStack::receiveChatTransferToUser(const std::string& to, const std::string& msgId) {
    sendWithoutWaiting(
        XmppTransferStanzas::receiveChatTransferToUser(to, msgId, myFullJid(), getMaType()));
}

void XmppStack::chatTransferTo(const std::string& to, const std::string& message,
                               const std::string& chatId) {
    // Unlike the other hand-over stanzas, this one carries the bare JID and no device type.
    sendWithoutWaiting(XmppTransferStanzas::chatTransferTo(to, message, chatId, myBareJid()));
}
