// The one door through which messages enter the store, and the creation of
// outgoing messages (stored in state 1, "sending").
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImPayload.h"

#include "store/IMDataManager.h"
#include "store/UUIDTools.h"

#include "base/Logger.h"

using base::Value;

namespace {

// Registered types keep their extension information as the stored content.
std::string contentOf(const Message& message, const MessageTypeRegistry& registry) {
    // A message whose type has a registered cell and that carries extension information is stored
    // with that information as content. Any other message keeps its text.
    if (!message.extendInformation.empty() && registry.hasCellClassForMessageType(message.messageType)) {
        return message.extendInformation;
    }
    return message.message;
}

std::string senderOf(const Message& message) {
    // Group messages are stored under the sender's nickname, others under the from id.
    return message.chatType == Message::kGroupChat ? message.nickName : message.from;
}

}  // namespace

bool KX_IMManager::saveMsg(const Message& message, const std::string& jid) {
    auto db = store();
    // Without a store nothing is written and false is returned.
    if (!db) return false;
    const std::string content = contentOf(message, *messageTypes_);
    const std::string sender = senderOf(message);
    // Public-number messages go to their own table. They count as stored without the result of
    // that insert being checked.
    if (message.chatType == Message::kPublicNumberChat) {
        db->insetPublicNumberMsgWihtMsgId(message.messageId(), jid, sender, message.to, content, 0,
                                          message.messageType, message.messageState, message.messageDirection,
                                          message.messageDate, 0);
        return true;
    }
    // Type 9 is also written to the reply table, with the reply's target id and user. The ordinary
    // insert still follows and decides the result.
    if (message.messageType == 9) {
        db->insertFSMsgWithMsgId(message.messageId(), jid, sender, message.replyMsgId, message.replyUser, content,
                                 message.messageDate, 0);
    }
    return db->insertMessageWihtMsgId(message.messageId(), jid, sender, message.to, content, 0, message.messageType,
                                      message.messageState, message.messageDirection, message.messageDate, 0);
}

bool KX_IMManager::storeIncoming(Message& message, const std::string& jid) {
    // A revoke that came before its message is applied as it is stored.
    applyPendingRevoke(message, jid);
    // Another reader of the file can hold it longer than the store waits:
    // the message is tried again before it is given up (and not shown).
    for (int attempt = 1; attempt <= kIncomingStoreAttempts; ++attempt) {
        if (saveMsg(message, jid)) return true;
        // A lost store ends the retries early, since saveMsg would only fail again.
        if (!store()) break;
        BLOG(Warn, "an incoming message of " << jid << " was not stored (attempt " << attempt << ")");
    }
    BLOG(Error, "an incoming message of " << jid << " could not be stored; it is not announced");
    return false;
}

void KX_IMManager::updateMsg(const Message& message, const std::string& jid) {
    auto db = store();
    if (!db) return;
    // Unlike saveMsg, the update also writes propress. Without a store nothing happens.
    db->updateMessageWihtMsgId(message.messageId(), jid, senderOf(message), message.to,
                               contentOf(message, *messageTypes_), 0, message.messageType, message.messageState,
                               message.messageDirection, message.messageDate, 0, message.propress);
}

void KX_IMManager::deleteMsg(const Message& message, const std::string& jid) {
    if (auto db = store()) db->deleteMessageByMessageId(message.messageId(), jid);
}

MessagePtr KX_IMManager::newOutgoingMessage(const std::string& text, int32_t msgType) const {
    auto message = std::make_shared<Message>();
    // Each outgoing message gets a fresh UUID as its id and the own direction; callers fill in the
    // rest.
    message->setMessageId(UUIDTools::UUID());
    message->messageType = msgType;
    message->messageDirection = Message::kMine;
    message->message = text;
    return message;
}

MessagePtr KX_IMManager::createMessageWithMsg(const std::string& text, const std::optional<std::string>& extendInfo,
                                              const std::string& userId, int32_t userType, int32_t msgType) {
    const int64_t now = correctedNow();
    // checkMsgaTimeWithJid gets the same corrected time the message is dated with.
    checkMsgaTimeWithJid(userId, now, false);
    auto message = newOutgoingMessage(text, msgType);
    message->chatType = userType;
    message->to = userId;
    message->from = getLastJid();
    if (userType == Message::kGroupChat) {
        // In groups, the own display name from the user table becomes nickName, which saveMsg
        // stores as the sender.
        message->nickName = ImPayload::text(getUserInfoByUserId(getLastJid()), "Name");
    }
    message->messageDate = now;
    message->messageState = Message::kSending;
    message->extendInformation = extendInfo.value_or("");
    // Stored in the sending state before it is returned. If it is still in that state at a later
    // login, failMessagesLeftSending marks it failed.
    saveMsg(*message, userId);
    return message;
}

MessagePtr KX_IMManager::createImageDefaultMessageToUserId(const std::string& text, const std::string& jid) {
    return createMessageWithMsg(text, std::nullopt, jid, Message::kSingleChat, 1);
}

MessagePtr KX_IMManager::createImageDefaultMessageToGroupId(const std::string& text, const std::string& groupJid) {
    const int64_t now = correctedNow();
    checkMsgaTimeWithJid(groupJid, now, false);
    // Built directly rather than through createMessageWithMsg. Type 1, group chat and the sending
    // state are set, with no recipient, sender or nickName set here.
    auto message = newOutgoingMessage(text, 1);
    message->messageDate = now;
    message->chatType = Message::kGroupChat;
    message->messageState = Message::kSending;
    saveMsg(*message, groupJid);
    return message;
}
