// Sending: chat, group, image, voice and file messages, typing notices,
// revokes, group replies, read receipts and group read marks, and the
// application-version check.
#include "im/manager/KX_IMManager.h"

#include "im/service/ImHttp.h"

#include "xmpp/facade/XmppImManager.h"

#include "store/IMDataManager.h"
#include "store/UUIDTools.h"

#include "base/MainQueue.h"

using base::Value;

// On the main thread, when the send queue exists, the task is deferred onto that queue through
// guarded. In any other case, including the main thread without that queue, it runs at once on the
// caller's thread. A task must therefore work both ways.
void KX_IMManager::sendWhereItMayWait(std::function<void(KX_IMManager&)> task) {
    if (base::MainQueue::isMainThread()) {
        if (auto queue = queueNamed(kSendMsgQueue)) {
            queue->async(guarded(std::move(task)));
            return;
        }
    }
    task(*this);
}

// dump() JSON-quotes and escapes the url and the name. For example, "u", "v" and 3 give
// {"HttpUrl":"u", "FileName":"v", "Seconds":3}.
std::string KX_IMManager::voiceBody(const std::string& url, const std::string& voiceName, int32_t seconds) {
    return "{\"HttpUrl\":" + Value(url).dump() + ", \"FileName\":" + Value(voiceName).dump() +
           ", \"Seconds\":" + std::to_string(seconds) + "}";
}

// A null message comes straight back. Otherwise the message is stored via updateMsg under its own
// recipient, then sent as a group or a single message according to chatType. The session row is
// keyed by the jid argument.
MessagePtr KX_IMManager::sendMessageToUserId(const MessagePtr& message, const std::string& jid) {
    if (!message) return message;
    updateMsg(*message, message->to);
    // The copy is taken after updateMsg, so the deferred send sees the updated fields and not
    // later changes made by the caller.
    const Message snapshot = *message;
    sendWhereItMayWait([snapshot, jid](KX_IMManager& self) {
        // A jid without a chat id is sent with an empty one.
        const std::string chatId = self.getChatIdByUserId(jid).value_or("");
        if (snapshot.chatType == Message::kGroupChat) {
            self.xmpp_->sendGroupMessageWithInfo(snapshot.message, snapshot.extendInformation, snapshot.to,
                                                 snapshot.messageId(), snapshot.messageType, chatId);
        } else {
            self.xmpp_->sendMessageWithInfo(snapshot.message, snapshot.extendInformation, snapshot.to,
                                            snapshot.messageId(), snapshot.messageType, chatId);
        }
        self.addSessionByType(snapshot.chatType, jid, snapshot.messageId(), snapshot.messageDate);
    });
    return message;
}

// Unlike sendMessageToUserId, this sends to the jid argument and nothing in this function stores
// the message.
MessagePtr KX_IMManager::sendMessageWithInfoToUserIdWihtMsgType(const std::string& text, const std::string& info,
                                                                const std::string& jid, int32_t msgType) {
    auto message = createMessageWithMsg(text, info, jid, Message::kSingleChat, msgType);
    const Message snapshot = *message;
    sendWhereItMayWait([snapshot, jid](KX_IMManager& self) {
        const std::string chatId = self.getChatIdByUserId(jid).value_or("");
        self.xmpp_->sendMessageWithInfo(snapshot.message, snapshot.extendInformation, jid, snapshot.messageId(),
                                        snapshot.messageType, chatId);
        self.addSessionByType(Message::kSingleChat, jid, snapshot.messageId(), snapshot.messageDate);
    });
    return message;
}

// The image goes out as plain text via sendMessageToJid, without the extend information or a
// message type.
MessagePtr KX_IMManager::sendImageMessageToUserId(const MessagePtr& message, const std::string& jid) {
    if (!message) return message;
    updateMsg(*message, jid);
    const Message snapshot = *message;
    sendWhereItMayWait([snapshot, jid](KX_IMManager& self) {
        self.xmpp_->sendMessageToJid(snapshot.message, jid, snapshot.messageId(),
                                     self.getChatIdByUserId(jid).value_or(""));
        self.addSessionByType(Message::kSingleChat, jid, snapshot.messageId(), snapshot.messageDate);
    });
    return message;
}

// Unlike the one-to-one image path, no session row is added and the chat id is empty.
MessagePtr KX_IMManager::sendImageMessageToGroupId(const MessagePtr& message, const std::string& groupJid) {
    if (!message) return message;
    updateMsg(*message, groupJid);
    const std::string text = message->message;
    const std::string msgId = message->messageId();
    sendWhereItMayWait([text, groupJid, msgId](KX_IMManager& self) {
        self.xmpp_->sendGroupMessageToJid(text, groupJid, msgId, "");
    });
    return message;
}

MessagePtr KX_IMManager::sendMessageToGroupId(const std::string& text, const std::string& groupJid) {
    // Type 1 text. Here it is neither stored nor given a session row.
    auto message = newOutgoingMessage(text, 1);
    const std::string msgId = message->messageId();
    sendWhereItMayWait([text, groupJid, msgId](KX_IMManager& self) {
        self.xmpp_->sendGroupMessageToJid(text, groupJid, msgId, "");
    });
    return message;
}

MessagePtr KX_IMManager::sendMessageWithInfoToGroupIdWihtMsgType(const std::string& text, const std::string& info,
                                                                 const std::string& groupJid, int32_t msgType) {
    // A fresh UUID becomes the message id.
    return sendMessageWithInfoToGroupIdWihtMsgTypeWithMsgId(text, info, groupJid, msgType, UUIDTools::UUID());
}

MessagePtr KX_IMManager::sendMessageWithInfoToGroupIdWihtMsgTypeWithMsgId(const std::string& text,
                                                                         const std::string& info,
                                                                         const std::string& groupJid,
                                                                         int32_t msgType, const std::string& msgId) {
    auto message = newOutgoingMessage(text, msgType);
    // The caller's id replaces the generated one, so the returned message and the sent stanza
    // share it.
    message->setMessageId(msgId);
    message->extendInformation = info;
    sendWhereItMayWait([text, info, groupJid, msgType, msgId](KX_IMManager& self) {
        self.xmpp_->sendGroupMessageWithInfo(text, info, groupJid, msgId, msgType, "");
    });
    return message;
}

MessagePtr KX_IMManager::sendVoiceUrl(const std::string& url, const std::string& voiceName, int32_t seconds,
                                      const std::string& jid) {
    const std::string body = voiceBody(url, voiceName, seconds);
    // Type 2. The message is dated by correctedNow and saved under jid before the send is queued.
    auto message = newOutgoingMessage(body, 2);
    message->messageDate = correctedNow();
    saveMsg(*message, jid);
    const std::string msgId = message->messageId();
    sendWhereItMayWait([body, jid, msgId](KX_IMManager& self) {
        self.xmpp_->sendVoiceMsg(body, jid, msgId, self.getChatIdByUserId(jid).value_or(""));
    });
    return message;
}

MessagePtr KX_IMManager::sendGroupVoiceUrl(const std::string& url, const std::string& voiceName, int32_t seconds,
                                           const std::string& groupJid) {
    const std::string body = voiceBody(url, voiceName, seconds);
    auto message = newOutgoingMessage(body, 2);
    // The group voice uses the raw clock truncated to whole seconds, and nothing in this function
    // saves the message.
    message->messageDate = static_cast<int64_t>(clock_->now());
    const std::string msgId = message->messageId();
    sendWhereItMayWait([body, groupJid, msgId](KX_IMManager& self) {
        self.xmpp_->sendGroupVoiceMsg(body, groupJid, msgId, "");
    });
    return message;
}

void KX_IMManager::sendFileJsonToUserIdWithMsgId(const std::string& json, const std::string& jid,
                                                 const std::string& msgId) {
    // The file JSON is sent unchanged; no Message is created or stored.
    sendWhereItMayWait([json, jid, msgId](KX_IMManager& self) {
        self.xmpp_->sendFile(json, jid, msgId, self.getChatIdByUserId(jid).value_or(""));
    });
}

void KX_IMManager::sendFileJsonToGroupIdWihtMsgId(const std::string& json, const std::string& groupJid,
                                                  const std::string& msgId) {
    sendWhereItMayWait([json, groupJid, msgId](KX_IMManager& self) {
        self.xmpp_->sendGroupFile(json, groupJid, msgId, "");
    });
}

MessagePtr KX_IMManager::sendShareLocationMessage(const std::string& text, const std::string& info,
                                                  const std::string& jid, int32_t msgType) {
    auto message = newOutgoingMessage(text, msgType);
    message->extendInformation = info;
    const std::string msgId = message->messageId();
    sendWhereItMayWait([text, info, jid, msgId, msgType](KX_IMManager& self) {
        self.xmpp_->sendShareLocationMessage(text, info, jid, msgId, msgType, "");
    });
    return message;
}

// This, the two revokes and the reply below forward straight to the XMPP layer.
void KX_IMManager::sendTypingToUserId(const std::string& jid) { xmpp_->sendTypingToUserId(jid); }

void KX_IMManager::revokeMessageWithMessageId(const std::string& msgId, const std::string& text,
                                              const std::string& jid) {
    xmpp_->revokeMessageId(msgId, text, jid);
}

void KX_IMManager::revokeGroupMessageWithMessageId(const std::string& msgId, const std::string& text,
                                                   const std::string& groupJid) {
    xmpp_->revokeGroupMessageId(msgId, text, groupJid);
}

bool KX_IMManager::sendReplyMessageId(const std::string& replyMsgId, const std::string& replyUser,
                                      const std::string& msgId, const std::string& text,
                                      const std::string& groupJid) {
    // The reply's result is whatever the XMPP layer returns.
    return xmpp_->sendReplyMessageId(replyMsgId, replyUser, msgId, text, groupJid);
}

// Builds [{"id":...}] from the non-null messages and sends it as a JSON string. The local read
// marks and the recount happen only when the layer reports the send as written.
bool KX_IMManager::sendReadStateWithMessagesIdArray(const std::vector<MessagePtr>& messages,
                                                    const std::string& jid) {
    Value list = Value::array();
    for (const auto& message : messages) {
        if (message) list.push_back(Value{{"id", message->messageId()}});
    }
    const bool written = xmpp_->sendReadStateWithMessagesIdArray(list.dump(), jid);
    if (!written) return false;
    if (auto db = store()) db->bulkUpdateChatMsgWithMsgState(Message::kRead, list);
    updateNotReadCountCacheByJid(jid);
    return true;
}

bool KX_IMManager::sendReadstateWithGroupLastMessageTime(int64_t seconds, const std::string& groupJid) {
    const std::string room = groupJid.substr(0, groupJid.find('@'));
    const auto at = groupJid.rfind('@');
    const std::string domain = at == std::string::npos ? groupJid : groupJid.substr(at + 1);
    // Seconds become milliseconds: 5 becomes 5000.
    const int64_t t = seconds * 1000;
    const bool written = xmpp_->sendReadStateWithMessageTime(t, room, domain);
    if (!written) return false;
    if (auto db = store()) {
        // One entry, with the room, domain and millisecond time, is handed to the group-state
        // update.
        db->updateGroupMsgWihtMsgState(Message::kRead, Value::array({Value{{"id", room}, {"domain", domain}, {"t", t}}}));
    }
    updateNotReadCountCacheByJid(groupJid);
    return true;
}

// The version check sends its parameters both in the URL query and in a JSON POST body.
Value KX_IMManager::checkVersion(int64_t version) {
    const std::string url = ImServiceAddresses::join(serviceAddresses().versionService, "get_version.php") + "?" +
                            ImHttp::query({{"clientname", "zarvo_ios"},
                                           {"ver", std::to_string(version)},
                                           {"platform", "iphone"},
                                           {"version", appVersion_}});
    Value body = Value::object();
    body["appname"] = "pirun";
    body["clientname"] = "pirun";
    body["ver"] = version;
    auto reply = ImHttp::jsonObjectReply(http_->send(ImHttp::postJson(url, body)));
    // A reply that is not a JSON object returns a null Value.
    return reply ? *reply : Value();
}
