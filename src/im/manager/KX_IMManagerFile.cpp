// File messages: the JSON body of a file sent to a user or a group, and the
// sending of a message whose file an upload has just stored (with whether its
// stanza was written, so a failed write is not reported as sent).
#include "im/manager/KX_IMManager.h"

#include "xmpp/facade/XmppImManager.h"

#include "base/MainQueue.h"

void KX_IMManager::sendFile(const std::string& json, const std::string& jid, const std::string& msgId) {
    const size_t at = jid.rfind('@');
    const std::string domain = at == std::string::npos ? std::string() : jid.substr(at + 1);
    if (domain.rfind("conference", 0) == 0) {
        sendFileJsonToGroupIdWihtMsgId(json, jid, msgId);
    } else {
        sendFileJsonToUserIdWithMsgId(json, jid, msgId);
    }
}

void KX_IMManager::sendUploadedMessage(const MessagePtr& message, const std::string& jid, bool toPublicNumber,
                                       const std::string& publicText, std::function<void(bool written)> done) {
    if (!message) return;
    if (!toPublicNumber) updateMsg(*message, message->to.empty() ? jid : message->to);
    const Message snapshot = *message;
    sendWhereItMayWait([snapshot, jid, toPublicNumber, publicText, done](KX_IMManager& self) {
        bool written = false;
        if (toPublicNumber) {
            self.sendToPublicNumber(publicText, jid, snapshot.messageId(), snapshot.messageType, &written);
        } else {
            const std::string chatId = self.getChatIdByUserId(jid).value_or("");
            if (snapshot.chatType == Message::kGroupChat) {
                written = self.xmpp_->sendGroupMessageWithInfo(snapshot.message, snapshot.extendInformation, jid,
                                                               snapshot.messageId(), snapshot.messageType, chatId);
            } else {
                written = self.xmpp_->sendMessageWithInfo(snapshot.message, snapshot.extendInformation, jid,
                                                          snapshot.messageId(), snapshot.messageType, chatId);
            }
            self.addSessionByType(snapshot.chatType == Message::kGroupChat ? Message::kGroupChat : Message::kSingleChat,
                                  jid, snapshot.messageId(), snapshot.messageDate);
        }
        if (done) self.onMain([done, written] { done(written); });
    });
}
