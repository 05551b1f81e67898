// The message stanzas of the service's dialect as the engine sends them.
#include "xmpp/engine/XmppStack.h"

#include "xmpp/stanzas/XmppChatServiceStanzas.h"
#include "xmpp/stanzas/XmppMessageStanzas.h"
#include "xmpp/stanzas/XmppReadMarkStanzas.h"
#include "xmpp/stanzas/XmppShareLocationStanzas.h"

#include "base/Logger.h"

using M = XmppMessageStanzas;

std::string XmppStack::myFullJid() const { return xmppStream_->myJID().full(); }

std::string XmppStack::myBareJid() const { return xmppStream_->myJID().bare(); }

// Returns true only when a non-null message was sent with a receipt and that receipt's wait
// succeeds. The wait is bounded by kMessageReceiptTimeout on clock_. A null message, a call from
// the stack's own queue or a missing receipt all give false.
bool XmppStack::sendMessageAndWait(const base::XmlElementPtr& message) {
    if (!message) return false;
    if (isOnXmppQueue()) {
        // Waiting here would stall every incoming stanza behind this one.
        BLOG(Error, "a waiting send on " << kQueueName << " is refused");
        // Nothing is sent in this case; the message is dropped, not queued.
        return false;
    }
    auto receipt = xmppStream_->sendElementWithReceipt(message);
    return receipt && receipt->wait(kMessageReceiptTimeout, clock_);
}

void XmppStack::sendWithoutWaiting(const base::XmlElementPtr& element) {
    // The receipt is dropped at once, so the caller never learns whether the element was
    // delivered. A null element is skipped silently.
    if (element) xmppStream_->sendElementWithReceipt(element);
}

std::string XmppStack::checkXmlmessage(const std::string& text) { return M::checkXmlmessage(text); }

// This method and every bool-returning send down to the auto reply work the same way. Each stamps
// the own full JID as sender and blocks the calling thread in sendMessageAndWait, so none of them
// can succeed when called on the stack's own queue.
bool XmppStack::sendMessageToJid(const std::string& text, const std::string& to,
                                 const std::string& msgId, const std::string& chatId) {
    return sendMessageAndWait(M::sendMessageToJid(text, to, msgId, chatId, myFullJid()));
}

bool XmppStack::sendGroupMessageToJid(const std::string& text, const std::string& to,
                                      const std::string& msgId, const std::string& chatId) {
    return sendMessageAndWait(M::sendGroupMessageToJid(text, to, msgId, chatId, myFullJid()));
}

bool XmppStack::sendMessageWithInfo(const std::string& text, const std::string& info,
                                    const std::string& to, const std::string& msgId,
                                    int32_t msgType, const std::string& chatId) {
    return sendMessageAndWait(
        M::sendMessageWithInfo(text, info, to, msgId, msgType, chatId, myFullJid()));
}

bool XmppStack::sendGroupMessageWithInfo(const std::string& text, const std::string& info,
                                         const std::string& to, const std::string& msgId,
                                         int32_t msgType, const std::string& chatId) {
    return sendMessageAndWait(
        M::sendGroupMessageWithInfo(text, info, to, msgId, msgType, chatId, myFullJid()));
}

bool XmppStack::sendShareLocationMessage(const std::string& text, const std::string& info,
                                         const std::string& to, const std::string& msgId,
                                         int32_t msgType, const std::string& chatId) {
    return sendMessageAndWait(
        M::sendShareLocationMessage(text, info, to, msgId, msgType, chatId, myFullJid()));
}

bool XmppStack::sendPublicNumberMessage(const std::string& text, const std::string& info,
                                        const std::string& to, const std::string& msgId,
                                        int32_t msgType) {
    return sendMessageAndWait(
        M::sendPublicNumberMessage(text, info, to, msgId, msgType, myFullJid()));
}

bool XmppStack::sendShockMessage(const std::string& text, const std::string& to,
                                 const std::string& msgId, const std::string& chatId) {
    return sendMessageAndWait(M::sendShockMessage(text, to, msgId, chatId, myFullJid()));
}

bool XmppStack::sendGroupShockMessage(const std::string& text, const std::string& to,
                                      const std::string& msgId, const std::string& chatId) {
    return sendMessageAndWait(M::sendGroupShockMessage(text, to, msgId, chatId, myFullJid()));
}

bool XmppStack::sendVoiceMsg(const std::string& json, const std::string& to,
                             const std::string& msgId, const std::string& chatId) {
    return sendMessageAndWait(M::sendVoiceMsg(json, to, msgId, chatId, myFullJid()));
}

bool XmppStack::sendGroupVoiceMsg(const std::string& json, const std::string& to,
                                  const std::string& msgId, const std::string& chatId) {
    return sendMessageAndWait(M::sendGroupVoiceMsg(json, to, msgId, chatId, myFullJid()));
}

bool XmppStack::sendImage(const std::string& url, const std::string& to, const std::string& msgId,
                          const std::string& chatId) {
    return sendMessageAndWait(M::sendImage(url, to, msgId, chatId, myFullJid()));
}

bool XmppStack::sendGroupImage(const std::string& url, const std::string& to,
                               const std::string& msgId, const std::string& chatId) {
    return sendMessageAndWait(M::sendGroupImage(url, to, msgId, chatId, myFullJid()));
}

bool XmppStack::sendFileJson(const std::string& json, const std::string& to,
                             const std::string& msgId, const std::string& chatId) {
    return sendMessageAndWait(M::sendFileJson(json, to, msgId, chatId, myFullJid()));
}

bool XmppStack::sendGroupFileJson(const std::string& json, const std::string& to,
                                  const std::string& msgId, const std::string& chatId) {
    return sendMessageAndWait(M::sendGroupFileJson(json, to, msgId, chatId, myFullJid()));
}

// The auto reply carries no chat id, unlike the other one-to-one sends.
bool XmppStack::sendAtuoReplyWithMessage(const std::string& text, const std::string& to,
                                         const std::string& msgId) {
    return sendMessageAndWait(M::sendAtuoReplyWithMessage(text, to, msgId, myFullJid()));
}

void XmppStack::sendTypingToUserId(const std::string& to) {
    // Typing notices are never awaited.
    sendWithoutWaiting(M::sendTypingToUserId(to, myFullJid()));
}

bool XmppStack::revokeMessageId(const std::string& msgId, const std::string& message,
                                const std::string& to) {
    // The return value is true whatever the builder produced or the stream did, because revokes
    // are not awaited.
    sendWithoutWaiting(M::revokeMessageId(msgId, message, to, myFullJid()));
    return true;
}

bool XmppStack::revokeGroupMessageId(const std::string& msgId, const std::string& message,
                                     const std::string& to) {
    sendWithoutWaiting(M::revokeGroupMessageId(msgId, message, to, myFullJid()));
    return true;
}

bool XmppStack::sendReplyMessageId(const std::string& replyMsgId, const std::string& replyUser,
                                   const std::string& msgId, const std::string& message,
                                   const std::string& groupId) {
    sendWithoutWaiting(
        M::sendReplyMessageId(replyMsgId, replyUser, msgId, message, groupId, myFullJid()));
    return true;
}

void XmppStack::sendNoteToUserId(const std::string& to, const std::string& msgId,
                                 const std::string& json, const std::string& chatId) {
    // Notes come from the chat-service builder and are not awaited.
    sendWithoutWaiting(XmppChatServiceStanzas::sendNoteToUserId(to, msgId, json, chatId, myFullJid()));
}

bool XmppStack::sendClearAllMsgStateByReadMarkT(int64_t timeMs) {
    // Read marks are awaited like messages. Each carries both own JIDs and a fresh UUID as its id.
    return sendMessageAndWait(XmppReadMarkStanzas::sendClearAllMsgStateByReadMarkT(
        timeMs, myBareJid(), myFullJid(), XMPPStream::generateUUID()));
}

bool XmppStack::sendReadStateWithMessagesIdArray(const std::string& json,
                                                 const std::string& xmppId) {
    return sendMessageAndWait(XmppReadMarkStanzas::sendReadStateWithMessagesIdArray(
        json, xmppId, myBareJid(), myFullJid(), XMPPStream::generateUUID()));
}

bool XmppStack::sendReadStateWithMessageTime(int64_t timeMs, const std::string& groupName,
                                             const std::string& domain) {
    return sendMessageAndWait(XmppReadMarkStanzas::sendReadStateWithMessageTime(
        timeMs, groupName, domain, myBareJid(), myFullJid(), XMPPStream::generateUUID()));
}

bool XmppStack::shareLocationToUsers(const std::vector<std::string>& users,
                                     const std::string& shareId, int32_t msgType,
                                     const std::string& text) {
    // An empty user list gives false, and an empty text gives true with nothing sent. Each user
    // then gets a stanza of its own, sent and awaited one after another, so three users may take
    // up to three receipt timeouts. A failure for a single user is ignored, and the result is
    // still true.
    if (users.empty()) return false;
    if (text.empty()) return true;
    for (const auto& to : users) {
        sendMessageAndWait(
            XmppShareLocationStanzas::stanza(to, shareId, msgType, text, myFullJid()));
    }
    return true;
}

bool XmppStack::joinShareLocationToUsers(const std::vector<std::string>& users,
                                         const std::string& shareId, int32_t msgType) {
    // Joining and quitting send fixed texts from XmppShareLocationStanzas through the same loop.
    return shareLocationToUsers(users, shareId, msgType, XmppShareLocationStanzas::kJoinText);
}

bool XmppStack::sendMyLocationToUsers(const std::vector<std::string>& users,
                                      const std::string& locationInfo,
                                      const std::string& shareId, int32_t msgType) {
    // The location text first goes through checkXmlmessage. If that leaves it empty, nothing is
    // sent and true is returned.
    return shareLocationToUsers(users, shareId, msgType, M::checkXmlmessage(locationInfo));
}

bool XmppStack::quitShareLocationToUsers(const std::vector<std::string>& users,
                                         const std::string& shareId, int32_t msgType) {
    return shareLocationToUsers(users, shareId, msgType, XmppShareLocationStanzas::kQuitText);
}

std::optional<std::string> XmppStack::beginChatWithStrId(const std::string& strId,
                                                         const std::string& pid,
                                                         const std::string& ip,
                                                         const std::string& line,
                                                         const std::string& type,
                                                         const std::string& seatId) {
    const std::string id = XMPPStream::generateUUID();
    // The same UUID serves as the iq id and as the key syncSendIq waits on, so the reply is
    // matched to this request. chatIdOfBeginReply decides what is returned, including when no
    // reply arrives.
    auto reply = iqManager_->syncSendIq(
        XmppChatServiceStanzas::beginChatIq(strId, pid, ip, line, type, seatId, domain(), id), id);
    return XmppChatServiceStanzas::chatIdOfBeginReply(reply);
}

void XmppStack::endChatByChatId(const std::string& chatId, const std::string& userId) {
    // The end iq goes through the iq manager without waiting, then a note built from userId and
    // domain is sent on the stream. Neither step reports failure.
    iqManager_->sendIq(XmppChatServiceStanzas::endChatIq(chatId, domain()));
    xmppStream_->sendElement(XmppChatServiceStanzas::endChatNote(userId, domain()));
}
