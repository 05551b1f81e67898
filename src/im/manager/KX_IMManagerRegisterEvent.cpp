// The table that binds the XMPP layer's numbered events to the manager's
// handlers, the notifications of the layer that the manager observes, and
// the small handlers: typing, read marks, hand-overs, send receipts,
// the connect time, and the two new-message sounds.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"

#include "xmpp/engine/XmppStack.h"
#include "xmpp/facade/XmppEventPayload.h"
#include "xmpp/rooms/XmppChatRoom.h"
#include "xmpp/facade/XmppEventType.h"
#include "xmpp/facade/XmppImManager.h"

#include "store/Database.h"
#include "store/DatabaseOperator.h"
#include "store/IMDataManager.h"

#include "base/GlobalQueue.h"
#include "base/Logger.h"
#include "base/MainQueue.h"

#include <algorithm>
#include <cmath>

using base::Value;

namespace {

using Handler = void (*)(KX_IMManager&, const Value&);
// The room events: the payload with the room beside it.
using RoomHandler = void (*)(KX_IMManager&, const XmppEventPayload&);

// One row of the binding table. A row sets either handler or roomHandler. The room rows pass
// nullptr as handler. registerEvent calls roomHandler whenever it is set and otherwise calls
// handler with only payload.value, so a plain row never sees the room part of the payload.
struct Binding {
    // The XMPP layer's event number, passed as the last argument of addTarget.
    int32_t event;
    // The selector-style name handed to addTarget together with the callback. In the code shown it
    // is used nowhere else.
    const char* method;
    Handler handler;
    // Defaults to nullptr so that the plain rows need only three fields; only the room rows fill
    // it.
    RoomHandler roomHandler = nullptr;
};

// Event number -> handler. The rows of the group, live-location, room,
// friend and public-account events come with those extensions.
const Binding kBindings[] = {
    {XmppEventBeenConnected, "beenConnected", [](KX_IMManager& m, const Value&) { m.beenConnected(); }},
    {XmppEventLoginFaild, "loginFaild:", [](KX_IMManager& m, const Value& p) { m.loginFaild(p); }},
    {XmppEventRegisterSuccess, "registerComplate", [](KX_IMManager& m, const Value&) { m.registerComplate(); }},
    {XmppEventSystemMsg, "receiveSystemMsg:", [](KX_IMManager& m, const Value& p) { m.receiveSystemMsg(p); }},
    {XmppEventTyping, "onTyping:", [](KX_IMManager& m, const Value& p) { m.onTyping(p); }},
    {XmppEventRevoke, "onRevoke:", [](KX_IMManager& m, const Value& p) { m.onRevoke(p); }},
    {XmppEventPirunNote, "receivePirunNoteMsg:", [](KX_IMManager& m, const Value& p) { m.receivePirunNoteMsg(p); }},
    {XmppEventPirunEnd, "receivePirunEndMsg:", [](KX_IMManager& m, const Value& p) { m.receivePirunEndMsg(p); }},
    {XmppEventReadState, "onReadState:", [](KX_IMManager& m, const Value& p) { m.onReadState(p); }},
    {XmppEventChatMsg, "receiveMsg:", [](KX_IMManager& m, const Value& p) { m.receiveMsg(p); }},
    {XmppEventChatImage, "receiveImage:", [](KX_IMManager& m, const Value& p) { m.receiveImage(p); }},
    {XmppEventChatFile, "receiveFile:", [](KX_IMManager& m, const Value& p) { m.receiveFile(p); }},
    {XmppEventChatShock, "receiveShock:", [](KX_IMManager& m, const Value& p) { m.receiveShock(p); }},
    {XmppEventRemoteKeyAndSystemTime, "configForRemoteKeyAndSystemTime:",
     [](KX_IMManager& m, const Value& p) { m.configForRemoteKeyAndSystemTime(p); }},
    {XmppEventTransferChat, "onTransferChat:", [](KX_IMManager& m, const Value& p) { m.onTransferChat(p); }},
    // groups, live location, rooms and public accounts
    {XmppEventGroupMsg, "receiveGroupMsg:", [](KX_IMManager& m, const Value& p) { m.receiveGroupMsg(p); }},
    {XmppEventGroupImage, "receiveGroupImage:", [](KX_IMManager& m, const Value& p) { m.receiveGroupImage(p); }},
    {XmppEventGroupFile, "receiveGroupFile:", [](KX_IMManager& m, const Value& p) { m.receiveGroupFile(p); }},
    {XmppEventGroupShock, "receiveGroupShock:", [](KX_IMManager& m, const Value& p) { m.receiveGroupShock(p); }},
    {XmppEventShareLocationMsg, "receiveShareLocationMsg:",
     [](KX_IMManager& m, const Value& p) { m.receiveShareLocationMsg(p); }},
    {XmppEventPublicNumberMsg, "receivePublicNumberMsg:",
     [](KX_IMManager& m, const Value& p) { m.receivePublicNumberMsg(p); }},
    {XmppEventUserPresenceChange, "onUserPresenceChange:",
     [](KX_IMManager& m, const Value& p) { m.onUserPresenceChange(p); }},
    {XmppEventUserMucList, "userMucList:", [](KX_IMManager& m, const Value& p) { m.userMucList(p); }},
    {XmppEventChatRoomJoined, "onNewGroup:", nullptr,
     [](KX_IMManager& m, const XmppEventPayload& p) { m.onNewGroup(p); }},
    {XmppEventChatRoomJoinMember, "onJoinChatRoom:", nullptr,
     [](KX_IMManager& m, const XmppEventPayload& p) { m.onJoinChatRoom(p); }},
    {XmppEventChatRoomLeaveMember, "onLeaveChatRoom:", nullptr,
     [](KX_IMManager& m, const XmppEventPayload& p) { m.onLeaveChatRoom(p); }},
    {XmppEventChatRoomMyJoin, "onMyJoinChatRoom:", nullptr,
     [](KX_IMManager& m, const XmppEventPayload& p) { m.onMyJoinChatRoom(p); }},
    {XmppEventChatRoomMyLeave, "onMyLeaveChatRoom:", nullptr,
     [](KX_IMManager& m, const XmppEventPayload& p) { m.onMyLeaveChatRoom(p); }},
    {XmppEventChatRoomError, "onChatRoomFaild:", nullptr,
     [](KX_IMManager& m, const XmppEventPayload& p) { m.onChatRoomFaild(p); }},
    {XmppEventInviteChatRoom, "onInviteChatRoom:", nullptr,
     [](KX_IMManager& m, const XmppEventPayload& p) { m.onInviteChatRoom(p); }},
    {XmppEventChatRoomTopicChange, "onChatRoomTopicChange:", nullptr,
     [](KX_IMManager& m, const XmppEventPayload& p) { m.onChatRoomTopicChange(p); }},
    {XmppEventChatRoomDestroy, "onChatRoomDestroy:", nullptr,
     [](KX_IMManager& m, const XmppEventPayload& p) { m.onChatRoomDestroy(p); }},
    {XmppEventChatRoomRemoveMember, "onChatRoomRemoveMember:", nullptr,
     [](KX_IMManager& m, const XmppEventPayload& p) { m.onChatRoomRemoveMember(p); }},
    {XmppEventChatRoomRegisterDelUser, "onChatRoomResgisterDelUser:", nullptr,
     [](KX_IMManager& m, const XmppEventPayload& p) { m.onChatRoomResgisterDelUser(p); }},
    {XmppEventChatRoomRegisterInviteUser, "onChatRoomResgisterInviteUser:", nullptr,
     [](KX_IMManager& m, const XmppEventPayload& p) { m.onChatRoomResgisterInviteUser(p); }},
    // friends
    {XmppEventFriendPresence, "friendPresence:", [](KX_IMManager& m, const Value& p) { m.friendPresence(p); }},
    {XmppEventFriendValidation, "friendValidation:", [](KX_IMManager& m, const Value& p) { m.friendValidation(p); }},
};

}  // namespace

// Binds every row of kBindings to eventTarget_ on xmpp_, then adds four notification-center
// observers. Every callback captures a weak_ptr made by weak_from_this, so the manager must
// already be owned by a shared_ptr when this runs. A callback that fires after the manager is gone
// finds the lock empty and does nothing.
void KX_IMManager::registerEvent() {
    // The started_ flag makes a second call a no-op. Registering the targets and observers twice
    // would run each handler twice for one event.
    if (started_) return;
    started_ = true;
    // A weak pointer rather than a shared one: the XMPP layer and the notification center hold
    // these lambdas, and a shared capture would keep the manager alive as long as they do.
    std::weak_ptr<KX_IMManager> weak = weak_from_this();
    for (const Binding& b : kBindings) {
        // The function pointers are copied out of the row so the lambda captures plain values and
        // not the loop variable.
        Handler handler = b.handler;
        RoomHandler roomHandler = b.roomHandler;
        xmpp_->addTarget(eventTarget_,
                         {b.method,
                          [weak, handler, roomHandler](const XmppEventPayload& payload) {
                              // The lock is taken per event; once the manager is destroyed, later
                              // events are dropped here.
                              auto self = weak.lock();
                              if (!self) return;
                              // Room rows get the whole XmppEventPayload; every other row gets
                              // only its value.
                              if (roomHandler) {
                                  roomHandler(*self, payload);
                              } else {
                                  handler(*self, payload.value);
                              }
                          }},
                         b.event);
    }
    // Each observer is registered with this as its third argument and forwards one field of the
    // notification to a manager method through the same weak pointer.
    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(
        ImNotifications::kXmppStreamDidSendMessage,
        [weak](const base::Notification& note) {
            // A send receipt from the stream becomes onMessageSendSuccess, which marks the
            // outgoing row as sent.
            if (auto self = weak.lock()) self->onMessageSendSuccess(note.object);
        },
        this);
    center.addObserver(
        ImNotifications::kXmppStreamSendMessageFailed,
        [weak](const base::Notification& note) {
            // A failed send becomes onMessageSendFaild, which marks the outgoing row as failed.
            if (auto self = weak.lock()) self->onMessageSendFaild(note.object);
        },
        this);
    center.addObserver(
        XmppChatRoom::kProfileChangedNotification,
        [weak](const base::Notification& note) {
            // static_pointer_cast does no runtime check, so this notification must be posted with
            // an XmppChatRoom as its sender. The room and the userInfo go to groupCardUpdate.
            if (auto self = weak.lock())
                self->groupCardUpdate(std::static_pointer_cast<XmppChatRoom>(note.sender), note.userInfo);
        },
        this);
    center.addObserver(
        XmppStack::kConnectedTimesNotification,
        [weak](const base::Notification& note) {
            // The connect-time figure arrives as note.object and is logged by
            // xmppStackConnectedTimesNotify.
            if (auto self = weak.lock()) self->xmppStackConnectedTimesNotify(note.object);
        },
        this);
}

// --- sounds

void KX_IMManager::playSound() { playResourceSound("in", "caf"); }

// Uses the same path as playSound, only with another bundled resource and type.
void KX_IMManager::playHongBaoSound() { playResourceSound("hongbao", "aac"); }

void KX_IMManager::playResourceSound(const char* name, const char* type) {
    // Nothing plays or vibrates unless the new-message setting is on and the application is
    // active.
    if (!isNewMsgNotify() || !application_->isActive()) return;
    auto path = application_->pathForResource(name, type);
    // A missing resource returns before vibrate, so the device never vibrates without the sound.
    if (!path) return;
    application_->vibrate();
    application_->playSystemSound(*path);
}

// --- small handlers

void KX_IMManager::onTyping(const Value& payload) {
    // Only the sender's fromId text travels to the main thread under kTyping; the rest of the
    // payload is dropped.
    postOnMain(ImNotifications::kTyping, ImPayload::text(payload, "fromId"));
}

// Builds one row per list item whose "id" is a string, as [kRead, id, conversation], bound in
// order to :State, :MsgId and :XmppId. Because of the XmppId match, a peer's mark only touches
// messages stored under that peer's conversation. For example, [{"id":"a"},{"id":5}] yields the
// single row [kRead, "a", conversation]. The non-string id is skipped.
void KX_IMManager::applyPeerReadMark(const Value& list, const std::string& conversation) {
    auto db = store();
    if (!db || !db->dbInstance() || !list.is_array()) return;
    Value rows = Value::array();
    for (const auto& item : list) {
        if (item.is_object() && item.contains("id") && item["id"].is_string()) {
            rows.push_back(Value::array({Message::kRead, item["id"], conversation}));
        }
    }
    // If no item qualified, no transaction is opened.
    if (rows.empty()) return;
    db->dbInstance()->syncUsingTransaction([&](Database& database) {
        database.executeBulkInsert("Update IM_Message Set State = :State Where MsgId = :MsgId And XmppId = :XmppId;",
                                   rows);
    });
}

// Marks every listed id read, whatever conversation it belongs to. It returns the distinct XmppId
// values of the listed messages found in the store, in first-seen order. For example, ids a, b and
// c, stored under x, x and y, give ["x","y"].
std::vector<std::string> KX_IMManager::markListedMessagesRead(const Value& list) {
    auto db = store();
    std::vector<std::string> conversations;
    if (!db || !list.is_array()) return conversations;
    Value ids = Value::array();
    for (const auto& item : list) {
        if (!item.is_object() || !item.contains("id") || !item["id"].is_string()) continue;
        ids.push_back(Value{{"id", item["id"]}});
        // A message that is not stored gives empty text, so it adds no conversation. Its id was
        // still pushed above and goes into the bulk update.
        const std::string conversation = ImPayload::text(db->getMsgsByMsgId(item["id"].get<std::string>()), "XmppId");
        if (!conversation.empty() &&
            std::find(conversations.begin(), conversations.end(), conversation) == conversations.end()) {
            conversations.push_back(conversation);
        }
    }
    // All ids are written in one bulk update; an empty list skips the store entirely.
    if (!ids.empty()) db->bulkUpdateChatMsgWithMsgState(Message::kRead, ids);
    return conversations;
}

// Runs on the global queue. readType "0" marks everything, "1" marks a listed set, "2" marks group
// entries and "3" marks user entries; any other type is ignored. infoStr carries the JSON body for
// each type.
void KX_IMManager::onReadState(const Value& payload) {
    base::GlobalQueue::shared()->async(guarded([payload](KX_IMManager& self) {
        const std::string readType = ImPayload::text(payload, "readType");
        // Parsing without exceptions: a malformed infoStr gives a discarded value, which is reset
        // to null so the is_object and is_array checks below simply fail.
        Value body = Value::parse(ImPayload::text(payload, "infoStr"), nullptr, false);
        if (body.is_discarded()) body = Value();
        auto db = self.store();
        if (readType == "0") {
            // "T" is in milliseconds and integer division truncates, so T = 5500 gives 5 seconds.
            const int64_t seconds = body.is_object() ? ImPayload::integer(body, "T") / 1000 : 0;
            // Without a "T" the store is left alone, but the unread cache is still cleared and the
            // counts are still reposted.
            if (db && body.is_object() && body.contains("T")) {
                db->updateAllMsgWithMsgState(Message::kRead, Message::kIncoming, seconds);
            }
            {
                // The per-group unread cache is shared with other threads, so it is replaced under
                // cacheMutex_.
                std::lock_guard<std::mutex> lock(self.cacheMutex_);
                self.notReadMsgByGroupDic_ = Value::object();
            }
            // The application's unread count is recomputed first; then both the count-change and
            // session-list notifications are posted on the main thread.
            self.updateAppNotReaderCount();
            self.onMain([] {
                auto& center = base::NotificationCenter::defaultCenter();
                center.post(ImNotifications::kMsgNotReadCountChange);
                center.post(ImNotifications::kNotificationSessionListUpdate);
            });
            return;
        }
        std::string conversation = ImPayload::text(payload, "jid");
        if (readType == "1") {
            const std::string from = ImPayload::text(payload, "fromId");
            // An empty fromId, or my own jid, means one of my devices read the messages, so the
            // other branch handles it.
            if (!from.empty() && !self.isOwnJid(from)) {
                // A peer's own read mark touches our conversation with it alone.
                conversation = from;
                self.applyPeerReadMark(body, conversation);
            } else {
                // My other device read these: every listed message, whatever
                // conversation "jid" names (or none); each one touched is
                // counted again, the named one last.
                for (const std::string& touched : self.markListedMessagesRead(body)) {
                    // The conversation named by "jid" is skipped here because it is recounted once
                    // at the end.
                    if (touched != conversation) self.updateNotReadCountCacheByJid(touched);
                }
            }
        } else if (readType == "2") {
            // The group list goes to the store as it arrived; a non-array body changes nothing,
            // but the named conversation is still recounted.
            if (db && body.is_array()) db->updateGroupMsgWihtMsgState(Message::kRead, body);
        } else if (readType == "3") {
            if (db && body.is_array()) db->updateUserMsgWihtMsgState(Message::kRead, body);
        } else {
            // Unknown read types return before any recount.
            return;
        }
        // For types "2" and "3" this is the payload's "jid"; for a peer mark it is the peer. An
        // empty value skips the recount.
        if (!conversation.empty()) self.updateNotReadCountCacheByJid(conversation);
    }));
}

// Runs on the global queue, and only when "Json" parses to an object. MsgType 1002 posts the whole
// object under kTransToBusiness. MsgType 1001 resolves a user and posts its jid and name under
// kTransToUser. Any other type does nothing.
void KX_IMManager::onTransferChat(const Value& payload) {
    base::GlobalQueue::shared()->async(guarded([payload](KX_IMManager& self) {
        const std::string from = ImPayload::text(payload, "From");
        const int64_t type = ImPayload::integer(payload, "MsgType");
        Value json = Value::parse(ImPayload::text(payload, "Json"), nullptr, false);
        if (json.is_discarded() || !json.is_object()) return;
        if (type == 1002) {
            self.postOnMain(base::Notification{ImNotifications::kTransToBusiness, from, json, nullptr});
        } else if (type == 1001) {
            const std::string jid = ImPayload::text(json, "TransId") + "@" + ImPayload::text(json, "Domain");
            Value row = self.getUserInfoByUserId(jid);
            // For an unknown user, the hook is called when it is set and the store is read again.
            // The second read sees only what is stored by the time the hook returns.
            if (!row.is_object() && self.hooks_.updateUserHeaderImageWithXmppId) {
                self.hooks_.updateUserHeaderImageWithXmppId(jid);
                row = self.getUserInfoByUserId(jid);
            }
            const std::string name = ImPayload::text(row, "Name");
            // Without a display name no notification is posted.
            if (name.empty()) return;
            Value info = Value::object();
            info["TransJid"] = jid;
            info["TransName"] = name;
            self.postOnMain(base::Notification{ImNotifications::kTransToUser, from, info, nullptr});
        }
    }));
}

// beginIncoming runs before the receive queue is joined, and endIncoming later closes it for the
// same sender on each path. A duplicate ends with false; a saved message ends with true.
void KX_IMManager::receiveTransferChat(const Value& payload) {
    beginIncoming(ImPayload::text(payload, "From"));
    runOnReceiveQueue([payload](KX_IMManager& self) {
        const std::string from = ImPayload::text(payload, "From");
        const std::string msgId = ImPayload::text(payload, "MsgId");
        const int64_t date = self.correctedNow();
        auto db = self.store();
        // The message id is already stored, so this is a duplicate: nothing is saved or posted.
        if (db && db->checkMsgId(msgId)) {
            self.endIncoming(from, false);
            return;
        }
        self.checkMsgaTimeWithJid(from, date, false);
        auto message = std::make_shared<Message>();
        message->setMessageId(msgId);
        message->from = from;
        // A local notice of type 15 with fixed text, dated by correctedNow rather than by anything
        // in the payload.
        message->messageType = 15;
        message->messageDirection = Message::kIncoming;
        message->message = "该会话已转移成功。";
        message->messageDate = date;
        self.saveMsg(*message, from);
        // The UI update, the session row and the unread handling run on the main thread after the
        // save.
        self.onMain(self.guarded([message, from, date](KX_IMManager& m) {
            base::NotificationCenter::defaultCenter().post(
                ImNotifications::messageNotification(ImNotifications::kNotificationMessageUpdate, from, message));
            m.endIncoming(from, true);
            m.addSessionByType(Message::kSingleChat, from, message->messageId(), date);
            // The sound and the unread recount happen only when the user is not currently viewing
            // this sender's conversation.
            if (m.currentSessionUserId() != from) {
                m.updateNotReadCountCacheByJid(from);
                m.playSound();
            }
        }));
    });
}

// The stream's success receipt carries the id under "messageId".
void KX_IMManager::onMessageSendSuccess(const Value& object) {
    setOutgoingState(ImPayload::text(object, "messageId"), Message::kSent);
}

void KX_IMManager::onMessageSendFaild(const Value& object) {
    setOutgoingState(ImPayload::text(object, "messageId"), Message::kFailed);
}

// A write receipt speaks of a message I sent: a received message with the
// same id keeps its state.
void KX_IMManager::setOutgoingState(const std::string& msgId, int32_t state) {
    // The Direction = 0 condition leaves a received message with the same id untouched. An empty
    // id, a missing store or a missing database makes this a no-op.
    auto db = store();
    if (msgId.empty() || !db || !db->dbInstance()) return;
    db->dbInstance()->syncUsingTransaction([&](Database& database) {
        database.executeNonQuery("Update IM_Message Set State = :State Where MsgId = :MsgId And Direction = 0;",
                                 Value::array({state, msgId}));
    });
}

void KX_IMManager::xmppStackConnectedTimesNotify(const Value& object) {
    // A non-number object counts as 0 seconds.
    const double seconds = object.is_number() ? object.get<double>() : 0;
    // std::trunc drops the fraction toward zero, so 3.9 is logged as 3.
    addLogEventWithDescription("ScoketConnect", 10010, 2, static_cast<int64_t>(std::trunc(seconds)));
}
