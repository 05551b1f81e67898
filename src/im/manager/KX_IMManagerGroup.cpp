// Operations on groups (multi-user chat rooms) for the screens: create a
// group with its settings, members and card; join, leave, invite; read and
// change the group card; ownership; the room objects and the group head
// image; the room list rebuilt from the XMPP layer's rooms.
#include "im/manager/KX_IMManager.h"

#include "im/file/SafeFileName.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"
#include "im/platform/ImGraphics.h"
#include "im/service/ImHttp.h"

#include "xmpp/facade/XmppImManager.h"
#include "xmpp/rooms/XmppChatRoom.h"

#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/AtomicFile.h"
#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

using base::Value;

namespace {

// The user-cache key under which the marked groups (see addGroupMemberChange) are persisted.
constexpr const char* kGroupMemberChangeDic = "kGroupMemberChangeDic";

Value groupEntryOf(const XmppChatRoom& room) {
    // These are the same four fields onNewGroup writes into groupList_.
    return Value{{"groupId", room.groupId()},
                 {"nickName", room.nickName()},
                 {"roomName", room.roomName()},
                 {"headerUrl", room.headerUrl()}};
}

}  // namespace

// --- room objects

void KX_IMManager::rememberRoom(const RoomPtr& room) {
    // A null room is ignored. A later room with the same groupId replaces the cached one.
    if (!room) return;
    std::lock_guard<std::mutex> lock(cacheMutex_);
    groupInfoDic_[room->groupId()] = room;
}

KX_IMManager::RoomPtr KX_IMManager::chatroomWithGroupId(const std::string& groupId) const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto it = groupInfoDic_.find(groupId);
    // Only the cache is consulted; a room the XMPP layer knows but this manager has not cached
    // gives null.
    return it == groupInfoDic_.end() ? nullptr : it->second;
}

KX_IMManager::RoomPtr KX_IMManager::takeOrMakeRoom(const std::string& groupId) {
    if (auto room = chatroomWithGroupId(groupId)) return room;
    // A room not cached is built on the XMPP stack, named after the user part of its groupId and
    // merged into the XMPP layer's global rooms.
    auto made = XmppChatRoom::initChatRoomWithXmppStack(xmpp_->xmppStack(), getDomain(), groupId);
    made->setRoomName(ImPayload::userPart(groupId));
    auto room = xmpp_->mergeGlobalChatRoom(made);
    // The room that the merge returns is the one cached and handed back, not necessarily the
    // freshly built object.
    rememberRoom(room);
    return room;
}

void KX_IMManager::updateChatRoomList() {
    const auto rooms = xmpp_->chatRooms();
    std::lock_guard<std::mutex> lock(cacheMutex_);
    // groupList_ is rebuilt from scratch, but groupInfoDic_ is only added to, so rooms no longer
    // listed stay cached. Null rooms are skipped.
    groupList_ = Value::array();
    for (const auto& room : rooms) {
        if (!room) continue;
        groupList_.push_back(groupEntryOf(*room));
        groupInfoDic_[room->groupId()] = room;
    }
}

// --- creating, joining, inviting, leaving

Value KX_IMManager::defaultGroupSetting() {
    // MUC configuration defaults: the room is not public, it is persistent and it holds up to 200
    // users. The values are strings, as the form fields take them.
    return Value{{"muc#roomconfig_publicroom", "0"},
                 {"muc#roomconfig_persistentroom", "1"},
                 {"muc#roomconfig_maxusers", "200"}};
}

void KX_IMManager::createGroupByGroupName(const std::string& roomName, const std::string& myNickName,
                                          const std::vector<std::string>& members, const Value& setting,
                                          const std::string& desc, const std::string& groupNickName,
                                          GroupCompletion completion) {
    const std::vector<std::string> invited = members;
    auto room = xmpp_->createRoom(roomName);
    if (!room) {
        // When room creation fails, the completion gets (false, nullptr) at once and nothing is
        // cached or posted.
        if (completion) completion(false, nullptr);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        // The room is listed and cached, and the group list is told synchronously, before it is
        // joined.
        groupList_.push_back(groupEntryOf(*room));
        groupInfoDic_[room->groupId()] = room;
    }
    base::NotificationCenter::defaultCenter().post(ImNotifications::kGroupListUpdate);
    // On an already joined room only the invites are sent before completion; the settings, group
    // nick, card and session below are not applied on this path.
    if (room->isJoined()) {
        for (const auto& jid : invited) room->inviteUser(jid);
        if (completion) completion(true, room);
        return;
    }
    // The join handler holds only a weak pointer, so it does not keep the manager alive; once the
    // manager is gone the handler does nothing.
    std::weak_ptr<KX_IMManager> weak = weak_from_this();
    room->setOnChatroomJoined([weak, invited, setting, desc, groupNickName, completion](const RoomPtr& joined) {
        auto self = weak.lock();
        if (!self || !joined) return;
        // The room's settings, one configuration field at a time; keys the
        // form does not offer are skipped.
        if (auto form = joined->configure(); form && setting.is_object()) {
            for (const auto& [key, value] : setting.items()) {
                auto field = form->find(key);
                if (field == form->end() || !field->second) continue;
                // A non-string setting is written as its JSON text; for example, the number 200
                // becomes "200".
                field->second->setStringResult(value.is_string() ? value.get<std::string>() : value.dump());
            }
        }
        if (auto db = self->store()) db->insertGroupName(joined->groupId(), groupNickName);
        for (const auto& jid : invited) joined->inviteUser(jid);
        // The card request, the new session and the completion all run on the main queue, in that
        // order.
        self->onMain([weak, joined, desc, groupNickName, completion] {
            auto m = weak.lock();
            if (!m) return;
            m->setMucVcardForGroupId(joined->groupId(), groupNickName, "", desc, "");
            m->addSessionByType(Message::kGroupChat, joined->groupId(), std::nullopt, m->correctedNow());
            if (completion) completion(true, joined);
        });
        // Clearing the handler keeps a later rejoin from repeating this setup.
        joined->setOnChatroomJoined(nullptr);
    });
    // The handler is installed before the join starts, so the joined event finds it.
    room->joinWithNickName(myNickName);
}

void KX_IMManager::joinGroupWithBuddies(const std::string& groupId, const std::string&,
                                        const std::vector<std::string>& members, std::function<void()> callback) {
    auto room = takeOrMakeRoom(groupId);
    if (room->isJoined()) {
        for (const auto& jid : members) room->inviteUser(jid);
        if (callback) callback();
        return;
    }
    // This handler captures no manager. It sends the invites, clears itself and then runs the
    // callback.
    room->setOnChatroomJoined([members, callback](const RoomPtr& joined) {
        if (!joined) return;
        for (const auto& jid : members) joined->inviteUser(jid);
        joined->setOnChatroomJoined(nullptr);
        if (callback) callback();
    });
    room->joinWithNickName(myRoomNick());
}

bool KX_IMManager::joinGroupId(const std::string& groupId, const std::optional<std::string>& nickName) {
    // The nick defaults to myRoomNick and is set on the room before joining.
    auto room = takeOrMakeRoom(groupId);
    const std::string nick = nickName.value_or(myRoomNick());
    room->setNickName(nick);
    return room->joinWithNickName(nick);
}

bool KX_IMManager::joinGroupId(const std::string& groupId, const std::optional<std::string>& nickName,
                               const std::optional<std::string>& password) {
    auto room = takeOrMakeRoom(groupId);
    const std::string nick = nickName.value_or(myRoomNick());
    room->setNickName(nick);
    // An absent password is sent as an empty string.
    return room->joinWithNickNameWithPassword(nick, password.value_or(""));
}

bool KX_IMManager::quitGroupId(const std::string& groupId) {
    RoomPtr room = chatroomWithGroupId(groupId);
    // The manager's cache is checked first, then the XMPP layer.
    if (!room) room = xmpp_->chatroomWithGroupId(groupId);
    // When there is no room or the quit fails, the session, the store and the list are left as
    // they were and false is returned.
    if (!room || !room->quit()) return false;
    if (hooks_.removeSessionById) hooks_.removeSessionById(groupId);
    if (auto db = store()) {
        db->deleteGroup(groupId);
        db->deleteGroupMemberWithGroupId(groupId);
    }
    postOnMain(ImNotifications::kGroupListUpdate);
    return true;
}

bool KX_IMManager::inviteMember(const Value& members, const std::string& groupId) {
    auto room = chatroomWithGroupId(groupId);
    if (room && members.is_array()) {
        for (const auto& member : members) {
            const std::string jid = ImPayload::text(member, "jid");
            if (!jid.empty()) room->inviteUser(jid);
        }
    }
    // The result is true even when the room is not cached or members is not an array, in which
    // case nobody is invited.
    return true;
}

bool KX_IMManager::updateGroupTopic(const std::string& topic, const std::string& groupId) {
    auto room = chatroomWithGroupId(groupId);
    // Without a cached room the result is false and nothing is sent.
    return room && room->updateGroupTopic(topic, myRoomNick());
}

// --- the group card

bool KX_IMManager::setMucVcardForGroupId(const std::string& groupId, const std::string& nickName,
                                         const std::string& title, const std::string& desc,
                                         const std::string& headerSrc) {
    Value card = Value::object();
    const std::pair<const char*, const std::string*> fields[] = {
        {"muc_name", &groupId}, {"nick", &nickName}, {"title", &title}, {"desc", &desc}, {"pic", &headerSrc}};
    for (const auto& [key, value] : fields) {
        // Empty fields are left out of the card.
        if (!value->empty()) card[key] = *value;
    }
    // groupId counts as a field. For example, groupId alone gives size 1, so the call returns
    // false with no request, while groupId plus desc gives 2 and is sent.
    if (card.size() < 2) return false;
    const std::string url = httpRootHost() + "/setmucvcard?" +
                            ImHttp::query({{"u", getLastUserName().value_or("")},
                                           {"k", remoteKey()},
                                           {"platform", "iphone"},
                                           {"version", appVersion_}});
    // The card is sent as a one-element array.
    base::HttpRequest request = ImHttp::postJson(url, Value::array({card}));
    request.headers = {{"content-type", "application/json"}};
    auto reply = ImHttp::jsonObjectReply(http_->send(request));
    // Success needs a non-empty "data" array in the reply; anything else returns false with the
    // store untouched.
    if (!reply || !reply->contains("data") || !(*reply)["data"].is_array() || (*reply)["data"].empty()) return false;
    const Value& first = (*reply)["data"][0];
    // The group id used for the store update and for both notifications is the reply's "Set
    // Muc-Vcard" value, not the groupId argument.
    const std::string changed = ImPayload::text(first, "Set Muc-Vcard");
    // Empty arguments go to the store update as absent values, not as empty strings.
    auto optional = [](const std::string& text) { return text.empty() ? std::nullopt : std::optional(text); };
    if (auto db = store()) {
        db->updateGroupWihtNickNameWithTopicWithDescWithHeaderSrcWithVersion(
            changed, optional(nickName), optional(title), optional(desc), optional(headerSrc),
            first.contains("version") ? first["version"] : Value());
    }
    const bool named = !nickName.empty();
    onMain([changed, nickName, named] {
        auto& center = base::NotificationCenter::defaultCenter();
        center.post(ImNotifications::kGroupCardChanged, changed);
        // The nickname notification is posted only when a nickname was given; the card
        // notification always is.
        if (named) center.post(base::Notification{ImNotifications::kGroupNickNameChanged, changed,
                                                  Value{{"NickName", nickName}}, nullptr});
    });
    return true;
}

Value KX_IMManager::getGroupCardByGroupId(const std::string& groupId) {
    auto db = store();
    return db ? db->getGroupCardByGroupId(groupId) : Value();
}

bool KX_IMManager::updateGroupCardByGroupId(const std::string& groupId) {
    // With no hook installed the result is false and nothing is posted.
    const bool updated = hooks_.updateGroupCard && hooks_.updateGroupCard({groupId});
    if (updated) postLaterOnMain({ImNotifications::kGroupNickNameChanged, groupId, nullptr, nullptr});
    return updated;
}

void KX_IMManager::updateMyGroupListCards(const std::vector<std::string>& groupIds) {
    if (hooks_.updateGroupCard) hooks_.updateGroupCard(groupIds);
}

Value KX_IMManager::getMyGroupList() {
    auto db = store();
    Value rows = db ? db->getGroupList() : Value();
    // A missing store or a non-array result gives an empty array.
    return rows.is_array() ? rows : Value::array();
}

// --- ownership, nick, existence

bool KX_IMManager::isGroupOwner(const std::string& groupId) {
    auto db = store();
    const Value row = db ? db->getGroupMemberInfoByJid(getLastJid(), groupId) : Value();
    // The current user's member row decides: only the affiliation "owner" counts, and no row means
    // not the owner.
    return ImPayload::text(row, "affiliation") == "owner";
}

// The group id is ignored, so every group yields the same nick.
std::string KX_IMManager::getGroupNickNameByGroupId(const std::string&) { return myRoomNick(); }

bool KX_IMManager::hasGroup(const std::string& groupId) { return xmpp_->hasGroup(groupId); }

bool KX_IMManager::needGroupPassword(const std::string& groupId) { return xmpp_->needGroupPassword(groupId); }

// --- groups whose departures are shown

void KX_IMManager::addGroupMemberChange(const std::string& groupId) {
    Value marked;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        // The map works as a set, with each groupId mapped to itself.
        groupMemberChangerDic_[groupId] = groupId;
        marked = groupMemberChangerDic_;
    }
    // The whole table is persisted outside the lock after each change.
    storeUserCache(kGroupMemberChangeDic, marked);
}

void KX_IMManager::removeGroupMemberChange(const std::string& groupId) {
    Value marked;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        groupMemberChangerDic_.erase(groupId);
        marked = groupMemberChangerDic_;
    }
    storeUserCache(kGroupMemberChangeDic, marked);
}

bool KX_IMManager::isGroupMemberChangeByGroupId(const std::string& groupId) const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return groupMemberChangerDic_.contains(groupId);
}

// --- the group head image

std::string KX_IMManager::groupImagePath(const std::string& groupId) const {
    // If SafeFileName gives no path, the result is an empty string, which getGroupImageByGroupId
    // treats as "no file".
    return SafeFileName::inFolder(groupHeaderImageCachePath(), groupId).value_or("");
}

ImImagePtr KX_IMManager::getGroupImageByGroupId(const std::string& groupId) {
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        auto it = groupHeaderImageDic_.find(groupId);
        // A cached non-null image is returned without touching the file.
        if (it != groupHeaderImageDic_.end() && it->second) return it->second;
    }
    ImImagePtr image;
    const std::string path = groupImagePath(groupId);
    std::string bytes;
    // The file is read without holding the lock; two callers can both decode it, and the later
    // store below wins.
    if (!path.empty() && base::AtomicFile::read(path, bytes) == base::AtomicFile::ReadResult::Ok) {
        image = graphics_->decode(bytes);
    }
    // The default image is cached too, so later calls return it without reading the file again.
    if (!image) image = groupDefaultImage();
    std::lock_guard<std::mutex> lock(cacheMutex_);
    groupHeaderImageDic_[groupId] = image;
    return image;
}
