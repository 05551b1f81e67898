// The service's friend protocol and the standard roster subscriptions.
#include "xmpp/engine/XmppStack.h"

#include "xmpp/stanzas/XmppFriendStanzas.h"
#include "xmpp/stanzas/XmppIqReply.h"
#include "xmpp/stanzas/XmppSubscriptionStanzas.h"

using F = XmppFriendStanzas;

// Asks the server for a peer's verification mode and blocks in syncIq until the reply comes. The
// request carries the peer, the own userId and domain, and a fresh UUID as its iq id.
// verifyFriendModeOf alone decides what, if anything, is returned.
std::optional<base::Value> XmppStack::getVerifyFreindModeWithXmppId(const std::string& jid) {
    return F::verifyFriendModeOf(syncIq(
        F::getVerifyFreindModeWithXmppId(jid, userId(), domain(), XMPPStream::generateUUID())));
}

// True only when XmppIqReply::isResult accepts the reply to the set request.
bool XmppStack::setVerifyFreindMode(int32_t mode, const std::string& question,
                                    const std::string& answer) {
    return XmppIqReply::isResult(
        syncIq(F::setVerifyFreindMode(mode, question, answer, XMPPStream::generateUUID())));
}

std::optional<std::string> XmppStack::getFriendsJsonWithVersion(int32_t) {
    // The friend list comes back as whatever JSON text friendsJsonOf finds in the reply.
    return F::friendsJsonOf(syncIq(F::getFriendsJson(XMPPStream::generateUUID())));
}

void XmppStack::addFriendPresenceWithXmppId(const std::string& jid, const std::string& answer) {
    // Friend requests, and the answers to them below, go straight onto the stream and are not
    // awaited, so the caller learns nothing about delivery.
    xmppStream_->sendElement(F::addFriendPresenceWithXmppId(jid, answer));
}

void XmppStack::validationFriendWihtXmppId(const std::string& jid, const std::string& reason) {
    xmppStream_->sendElement(F::validationFriendWihtXmppId(jid, reason));
}

void XmppStack::agreeFriendRequestWithXmppId(const std::string& jid) {
    xmppStream_->sendElement(F::agreeFriendRequestWithXmppId(jid, userId(), domain()));
}

void XmppStack::refusedFriendRequestWithXmppId(const std::string& jid) {
    xmppStream_->sendElement(F::refusedFriendRequestWithXmppId(jid, userId(), domain()));
}

bool XmppStack::deleteFriendWithXmppId(const std::string& jid, int32_t mode) {
    // Success is judged by deleteFriendSucceeded rather than by the plain result test the setters
    // use.
    return F::deleteFriendSucceeded(
        syncIq(F::deleteFriendWithXmppId(jid, mode, XMPPStream::generateUUID())));
}

std::optional<int32_t> XmppStack::getReceiveMsgLimitWithXmppId(const std::string& jid) {
    return F::receiveMsgLimitOf(
        syncIq(F::getReceiveMsgLimitWithXmppId(jid, XMPPStream::generateUUID())));
}

bool XmppStack::setReceiveMsgLimitWithMode(int32_t mode) {
    return XmppIqReply::isResult(
        syncIq(F::setReceiveMsgLimitWithMode(mode, XMPPStream::generateUUID())));
}

void XmppStack::subscribePresenceToUser(const XMPPJID& jid) {
    // The builder's result is tested first; when it returns null, no stanza goes out.
    if (auto p = XmppSubscriptionStanzas::subscribePresenceToUser(jid, xmppStream_->myJID())) {
        xmppStream_->sendElement(p);
    }
}

void XmppStack::addFriendSubscribe(const std::string& userName) {
    // The user name is joined to hostName(), not domain(), to form the JID: "bob" becomes bob@
    // followed by the host name.
    subscribePresenceToUser(XMPPJID(userName, hostName()));
}

void XmppStack::removeUser(const XMPPJID& jid) {
    if (auto iq = XmppSubscriptionStanzas::removeUser(jid, xmppStream_->myJID())) {
        xmppStream_->sendElement(iq);
    }
}

void XmppStack::removeFriendSubscribe(const std::string& userName) {
    removeUser(XMPPJID(userName, hostName()));
}

void XmppStack::agreeAddFriendSubscribe(const std::string& userName) {
    // Unlike the two methods above, the built stanza is sent without a null test.
    xmppStream_->sendElement(XmppSubscriptionStanzas::agreeAddFriendSubscribe(userName, hostName()));
}
