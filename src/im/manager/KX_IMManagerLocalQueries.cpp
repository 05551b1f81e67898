// The read side the screens ask: conversations, messages, reply threads, the
// unread list, users, groups, head images and presence, answered from the
// store, the manager's lists and the XMPP layer's presence table.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"

#include "xmpp/facade/XmppImManager.h"
#include "xmpp/facade/XmppUserPresence.h"
#include "xmpp/rooms/XmppChatRoom.h"

#include "store/IMDataManager.h"

using base::Value;

namespace {

// Turns store rows into messages in row order, one per row, so index i of the result belongs to
// rows[i]. Anything but an array gives an empty list. With withNickName the sender id is copied
// into nickName, and each row's ExtendedFlag becomes propress.
std::vector<MessagePtr> messagesOfRows(const Value& rows, bool withNickName) {
    std::vector<MessagePtr> out;
    if (!rows.is_array()) return out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        MessagePtr message = KX_IMManager::messageFromStoreRow(row);
        if (withNickName) message->nickName = message->from;
        message->propress = static_cast<int32_t>(ImPayload::integer(row, "ExtendedFlag"));
        out.push_back(std::move(message));
    }
    return out;
}

// Builds a reply thread from one store row. The main message is read from the row's capitalised
// keys. Each entry of ReplyMsgList becomes a reply, read by lowercase keys such as content and
// fromUser. Replies get type 1 and no state or direction. A missing or non-array ReplyMsgList
// leaves the reply list empty.
KX_IMManager::MessageThread threadOfRow(const Value& row) {
    KX_IMManager::MessageThread thread;
    auto main = std::make_shared<Message>();
    main->setMessageId(ImPayload::text(row, "MsgId"));
    main->xmppId = ImPayload::text(row, "XmppId");
    main->from = ImPayload::text(row, "From");
    main->nickName = main->from;
    main->to = ImPayload::text(row, "To");
    main->message = ImPayload::text(row, "Content");
    main->messageType = static_cast<int32_t>(ImPayload::integer(row, "Type"));
    main->messageDate = ImPayload::integer(row, "MsgDate");
    main->messageState = static_cast<int32_t>(ImPayload::integer(row, "State"));
    main->messageDirection = static_cast<int32_t>(ImPayload::integer(row, "Direction"));
    thread.mainMsg = std::move(main);
    auto list = row.find("ReplyMsgList");
    if (list != row.end() && list->is_array()) {
        for (const auto& reply : *list) {
            auto message = std::make_shared<Message>();
            message->setMessageId(ImPayload::text(reply, "MsgId"));
            message->message = ImPayload::text(reply, "content");
            message->messageType = 1;
            message->messageDate = ImPayload::integer(reply, "MsgDate");
            message->fromUser = ImPayload::text(reply, "fromUser");
            message->replyMsgId = ImPayload::text(reply, "replyMsgId");
            message->replyUser = ImPayload::text(reply, "replyUser");
            thread.replyMsgList.push_back(std::move(message));
        }
    }
    return thread;
}

}  // namespace

// Reads the row the store way, then empties to when the row has no To key at all, whatever
// messageFromStoreRow put there.
MessagePtr KX_IMManager::messageFromImportRow(const Value& row) {
    MessagePtr message = messageFromStoreRow(row);
    if (!row.contains("To")) message->to.clear();
    message->propress = static_cast<int32_t>(ImPayload::integer(row, "ExtendedFlag"));
    return message;
}

// --- conversations and messages

Value KX_IMManager::getSessionList() {
    auto db = store();
    Value rows = db ? db->getSessionListWithSingleChatType(Message::kSingleChat) : Value();
    // Callers always get an array: a missing store or a non-array answer becomes an empty one.
    return rows.is_array() ? rows : Value::array();
}

std::vector<MessagePtr> KX_IMManager::getMgsListByUserId(const std::string& jid) {
    auto db = store();
    // One conversation's rows, each message with nickName set to its sender id.
    return messagesOfRows(db ? db->getMgsListBySessionId(jid) : Value(), true);
}

std::vector<MessagePtr> KX_IMManager::getMsgsForMsgType(int32_t msgType) {
    auto db = store();
    const Value rows = db ? db->getMsgsByMsgType(msgType) : Value();
    std::vector<MessagePtr> out = messagesOfRows(rows, false);
    // Pairing by index holds because messagesOfRows keeps one message per row in order. When rows
    // is not an array, out is empty and the loop does not run.
    for (size_t i = 0; i < out.size(); ++i) out[i]->xmppId = ImPayload::text(rows[i], "XmppId");
    return out;
}

std::vector<KX_IMManager::MessageThread> KX_IMManager::getFSMsgByXmppId(const std::string& groupJid) {
    std::vector<MessageThread> out;
    auto db = store();
    const Value rows = db ? db->getFSMsgListByXmppId(groupJid) : Value();
    if (!rows.is_array()) return out;
    // One thread per row, in the order the store returns them.
    for (const auto& row : rows) out.push_back(threadOfRow(row));
    return out;
}

std::optional<KX_IMManager::MessageThread> KX_IMManager::getFSMsgByMsgId(const std::string& msgId) {
    auto db = store();
    // The store may answer with one object or with a list. A list gives its first element, and an
    // empty list gives a null value. Anything but an object then means there is no thread.
    Value row = db ? db->getFSMsgListByReplyMsgId(msgId) : Value();
    if (row.is_array()) row = row.empty() ? Value() : row[0];
    if (!row.is_object()) return std::nullopt;
    return threadOfRow(row);
}

Value KX_IMManager::getNotReaderMsgList() {
    auto db = store();
    Value rows = db ? db->getNotReadMsgListWithMsgState(Message::kRead, Message::kIncoming) : Value();
    if (!rows.is_array()) return Value::array();
    for (auto& row : rows) {
        const std::string jid = ImPayload::text(row, "XmppId");
        // The domain is what follows the first '@'. A jid without '@' has an empty domain, so it
        // falls through to single chat unless it is the system jid.
        const auto at = jid.find('@');
        const std::string domain = at == std::string::npos ? std::string() : jid.substr(at + 1);
        // The system jid is tested before the domain, so it is never classed as a group; its row
        // gets the fixed system name.
        if (jid == kSystemMessageJid) {
            row["ChatType"] = Message::kSystemChat;
            row["Name"] = "系统消息";
        } else if (domain.rfind("conference", 0) == 0) {
            row["ChatType"] = Message::kGroupChat;
            // db is not null here: without a store, rows would have been a null value and the
            // function would already have returned.
            const Value card = db->getGroupCardByGroupId(jid);
            const std::string name = ImPayload::text(card, "Name");
            // The card's Name is used only when the card is an object with a non-empty name;
            // otherwise the name comes from ImPayload::userPart of the jid.
            row["Name"] = card.is_object() && !name.empty() ? name : ImPayload::userPart(jid);
        } else {
            row["ChatType"] = Message::kSingleChat;
        }
    }
    return rows;
}

void KX_IMManager::removeSessionById(const std::string& jid) {
    // Both unread tables are cleared because the jid may name a group or a single chat. The store
    // row goes next, and the removal is announced with the jid. deleteSessionList below posts the
    // same notice with no jid.
    clearNotReadMsgByGroupId(jid);
    clearNotReadMsgByJid(jid);
    if (auto db = store()) db->deleteSession(jid);
    base::NotificationCenter::defaultCenter().post(ImNotifications::kNotificationSessionListRemove, jid);
}

void KX_IMManager::deleteSessionList() {
    if (auto db = store()) db->deleteSessionList();
    base::NotificationCenter::defaultCenter().post(ImNotifications::kNotificationSessionListRemove);
}

// --- users and groups

Value KX_IMManager::searchUserListBySearchStr(const std::string& text) {
    auto db = store();
    Value rows = db ? db->selectUserListBySearchStr(text) : Value();
    if (!rows.is_array()) return Value::array();
    // The description table is copied once for the whole list. Only string entries are attached to
    // a matching row, under DescInfo.
    const Value descriptions = friendDescDic();
    for (auto& row : rows) {
        const std::string userId = ImPayload::text(row, "UserId");
        auto it = descriptions.find(userId);
        if (it != descriptions.end() && it->is_string()) row["DescInfo"] = *it;
    }
    return rows;
}

Value KX_IMManager::searchGroupUserBySearchStr(const std::string& text, const std::string& groupJid) {
    auto db = store();
    Value rows = db ? db->selectUserListBySearchStrInGroup(text, groupJid) : Value();
    return rows.is_array() ? rows : Value::array();
}

Value KX_IMManager::getUserInfoByRTX(const std::string& userId) {
    auto db = store();
    Value row = db ? db->selectUserByID(userId) : Value();
    return row.is_object() ? row : Value();
}

ImImagePtr KX_IMManager::getUserHeaderImageByUserId(const std::string& jid) {
    const std::string name = ImPayload::text(getUserInfoByUserId(jid), "HeaderScr");
    ImImagePtr image;
    // Only a name that passes isSafeFileName is looked up in the image cache folder. An empty or
    // refused name, or a file that does not load, gives the default head image.
    if (isSafeFileName(name)) image = imageFromFile(imageCacheFolder() + name);
    return image ? image : defaultHeaderImage();
}

ImImagePtr KX_IMManager::getUserHeaderImageByName(const std::optional<std::string>& name) {
    // With no name the result is a null image, not the default image that
    // getUserHeaderImageByUserId falls back to.
    if (!name) return nullptr;
    const std::string file = ImPayload::text(getUserInfoByName(*name), "HeaderScr");
    ImImagePtr image;
    if (isSafeFileName(file)) image = imageFromFile(imageCacheFolder() + file);
    return image ? image : defaultHeaderImage();
}

Value KX_IMManager::getFriendListDict() const {
    // The table is returned by value while cacheMutex_ is held, so the caller's copy does not
    // change with later updates.
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return friendInfoDic_;
}

Value KX_IMManager::getGroupList() const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return groupList_;
}

Value KX_IMManager::getGroupMembersByGroupId(const std::string& groupJid) {
    auto db = store();
    Value rows = db ? db->getGroupMember(groupJid) : Value();
    return rows.is_array() ? rows : Value::array();
}

// The group jid is ignored: the same own name serves every group. A cached name is returned under
// the lock. Otherwise getLastUserName is read outside the lock, and its value is stored only if no
// other thread filled the cache meanwhile. An empty user name leaves the cache empty, so the next
// call tries again.
std::string KX_IMManager::getGroupMyNickNameByGroupId(const std::string&) {
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        if (!myNickName_.empty()) return myNickName_;
    }
    const std::string user = getLastUserName().value_or("");
    std::lock_guard<std::mutex> lock(cacheMutex_);
    if (myNickName_.empty()) myNickName_ = user;
    return myNickName_;
}

std::optional<std::string> KX_IMManager::getGroupTopicByGroupId(const std::string& groupJid) {
    // The room objects live in the XMPP layer's room registry.
    auto room = xmpp_->chatroomWithGroupId(groupJid);
    // A group the XMPP layer has no room for has no topic.
    if (!room) return std::nullopt;
    return room->topic();
}

bool KX_IMManager::isGroupMemberByGroupId(const std::string& groupJid) {
    auto db = store();
    // Membership is checked by the own nickname from getGroupMyNickNameByGroupId. Without a store
    // the answer is false.
    return db && db->checkGroupMember(getGroupMyNickNameByGroupId(groupJid), groupJid);
}

// --- presence

int32_t KX_IMManager::getUserPrecenseStatus(const std::string& jid, std::string* status) {
    // An unknown user yields an empty Value, so show is empty and the result is 2. The mapping is
    // away to 0, dnd to 1 and anything else to 2. status, when a pointer is given, receives the
    // presence's status text.
    const Value presence = XmppUserPresence::sharedInstance().userPresenceStatus(jid).value_or(Value());
    if (status) *status = ImPayload::text(presence, "status");
    const std::string show = ImPayload::text(presence, "show");
    if (show == "away") return 0;
    if (show == "dnd") return 1;
    return 2;
}
