// The room events of the XMPP layer: the list of my rooms after login, my
// joining (with the member list, member cards and head images, and the
// composed group head image), members joining, leaving, registering and
// being removed, topic changes, room errors, invitations, destroyed rooms,
// presence changes, and the room card notification. Each keeps the store,
// the manager's group state and the unread counts in step and tells the
// screens.
#include "im/manager/KX_IMManager.h"

#include "im/file/SafeFileName.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"

#include "xmpp/facade/XmppEventPayload.h"
#include "xmpp/facade/XmppImManager.h"
#include "xmpp/rooms/XmppChatRoom.h"

#include "store/IMDataManager.h"

#include "base/AtomicFile.h"
#include "base/GlobalQueue.h"
#include "base/Logger.h"

#include <filesystem>
#include <set>

using base::Value;

namespace {

// The minimum gap, in clock_ units, between member refreshes of one group during a background
// login.
constexpr int64_t kMemberCardRefreshGap = 86400;

// With no room the result is empty, and the handlers treat that as nothing to do.
std::string groupIdOf(const XmppEventPayload& payload) { return payload.room ? payload.room->groupId() : ""; }

}  // namespace

// --- presence, my rooms, joins

void KX_IMManager::onUserPresenceChange(const Value& payload) {
    // The presence payload is passed to the main queue unchanged.
    postOnMain(ImNotifications::kUserStatusChange, payload);
}

void KX_IMManager::onNewGroup(const XmppEventPayload& payload) {
    const auto& room = payload.room;
    if (!room) return;
    std::lock_guard<std::mutex> lock(cacheMutex_);
    // There is no duplicate check: a room reported twice appears twice in groupList_, while
    // groupInfoDic_ keeps a single entry.
    groupList_.push_back(Value{{"groupId", room->groupId()},
                               {"nickName", room->nickName()},
                               {"roomName", room->roomName()},
                               {"headerUrl", room->headerUrl()}});
    groupInfoDic_[room->groupId()] = room;
}

void KX_IMManager::onJoinChatRoom(const XmppEventPayload& payload) {
    const std::string groupId = groupIdOf(payload);
    // The event needs a room and an object payload.
    if (groupId.empty() || !payload.value.is_object()) return;
    const Value member = payload.value;
    // The member insert goes through kUpdateGroupMemberInfoQueue, so it stays ordered with the
    // insert of my own membership in onMyJoinChatRoom.
    runOn(kUpdateGroupMemberInfoQueue, [member, groupId](KX_IMManager& self) {
        if (auto db = self.store()) db->insertGroupMember(member, groupId);
    });
}

void KX_IMManager::onMyJoinChatRoom(const XmppEventPayload& payload) {
    const auto room = payload.room;
    if (!room) return;
    const std::string groupId = room->groupId();
    std::string nick = ImPayload::text(payload.value, "NickName");
    // A missing nick falls back to myRoomNick (through getGroupNickNameByGroupId), and a missing
    // affiliation falls back to "none".
    if (nick.empty()) nick = getGroupNickNameByGroupId(groupId);
    std::string affiliation = ImPayload::text(payload.value, "Affiliation");
    if (affiliation.empty()) affiliation = "none";
    const Value mine{{"name", nick}, {"affiliation", affiliation}, {"jid", getLastJid()}};
    runOn(kUpdateGroupMemberInfoQueue, [mine, groupId](KX_IMManager& self) {
        if (auto db = self.store()) db->insertGroupMember(mine, groupId);
    });
    rememberRoom(room);
    const std::string userName = getLastUserName().value_or("");
    // The user name is captured now, so loadGroupMembers can drop the work when another user has
    // logged in before the queue reaches it.
    runOn(kLoadUserHeaderQueue, [room, userName](KX_IMManager& self) { self.loadGroupMembers(room, userName); });
    postOnMain(ImNotifications::kMyJoinGroup, groupId);
}

void KX_IMManager::loadGroupMembers(const RoomPtr& room, const std::string& userName) {
    // When the user changed since the join, nothing is loaded.
    if (getLastUserName().value_or("") != userName) return;
    auto db = store();
    if (!db || !db->dbInstance()) return;
    const std::string groupId = room->groupId();
    // On the first sighting of a group, its row is inserted, its card is refreshed, the list is
    // told and a group session is added.
    if (!db->checkGroup(groupId)) {
        db->insertGroup(groupId);
        updateGroupCardByGroupId(groupId);
        postLaterOnMain({ImNotifications::kMyGroupListUpdate, groupId, nullptr, nullptr});
        addSessionByType(Message::kGroupChat, groupId, std::nullopt, correctedNow());
    }
    Value members = Value::array();
    const Value known = room->members();
    if (known.is_object()) {
        for (const auto& [key, member] : known.items()) {
            // Members that are not objects are skipped, and the map keys are dropped.
            if (member.is_object()) members.push_back(member);
        }
    }
    for (const auto& member : members) {
        const std::string jid = ImPayload::text(member, "jid");
        // The head-image hook runs only for members with no stored user.
        if (jid.empty() || db->selectUserByIndex(jid).is_object()) continue;
        if (hooks_.updateUserHeaderImageWithXmppId) hooks_.updateUserHeaderImageWithXmppId(jid);
    }
    db->bulkInsertGroupMember(members, groupId);

    const std::string image = groupImagePath(groupId);
    std::error_code ec;
    // Head images are refreshed only while the group image file is missing; an empty path also
    // ends here.
    if (image.empty() || std::filesystem::exists(image, ec)) return;
    const int64_t now = static_cast<int64_t>(clock_->now());
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        const int64_t last = ImPayload::integer(lastLoginTimeDic_, groupId.c_str());
        // For example, during a background login with last = 1000 and now = 50000, the gap of
        // 49000 is ≤ 86400, so the refresh is skipped. Foreground logins always refresh, and the
        // time is recorded only when a refresh goes ahead.
        if (isBackgroundLogin_.load() && now - last <= kMemberCardRefreshGap) return;
        lastLoginTimeDic_[groupId] = now;
    }
    refreshMemberHeadImages(room, members);
    // The group image is composed only if the member refresh did not already produce the file.
    if (!std::filesystem::exists(image, ec)) updateGroupImageByGroupId(groupId);
}

void KX_IMManager::refreshMemberHeadImages(const RoomPtr&, const Value& members) {
    auto db = store();
    if (!db || !hooks_.getUserCardsForGroup) return;
    Value versions = Value::array();
    for (const auto& member : members) {
        // Members are looked up by their "name", and only members with a stored user send a
        // version.
        const Value row = db->selectUserByIndex(ImPayload::text(member, "name"));
        if (!row.is_object()) continue;
        versions.push_back(Value{{"XmppId", ImPayload::text(row, "XmppId")},
                                 {"version", row.contains("LastUpdateTime") ? row["LastUpdateTime"] : Value()}});
    }
    // The hook receives XmppId and version pairs and returns cards whose "U", "V" and "H" are read
    // below.
    const Value cards = hooks_.getUserCardsForGroup(versions);
    if (!cards.is_array()) return;
    const std::string folder = imageCachePath();
    for (const auto& card : cards) {
        const std::string userId = ImPayload::text(card, "U");
        const Value version = card.contains("V") ? card["V"] : Value();
        const std::string address = ImPayload::text(card, "H");
        if (address.empty()) {
            // A card with no "H" updates only the user's version, with no new header name.
            db->updateUser(userId, std::nullopt, version);
            continue;
        }
        const auto bytes = fetchHeadImageThumbnail(address);
        if (!bytes) continue;
        // The file name is the stored header src, or otherwise userId plus ".jpg".
        const std::string name = db->getUserHeaderSrcByUserId(userId).value_or(userId + ".jpg");
        const auto path = SafeFileName::inFolder(folder, name);
        // If the fetch, the path or the write fails, the store keeps that user's old name and
        // version.
        if (!path || !base::AtomicFile::write(*path, *bytes, 0644)) continue;
        db->updateUser(userId, name, version);
        if (hooks_.updateUserBigHeaderImageUrl) {
            // The version is passed as its string, or otherwise as its JSON text.
            hooks_.updateUserBigHeaderImageUrl(address, version.is_string() ? version.get<std::string>() : version.dump(),
                                               userId);
        }
    }
}

// --- leaving, errors, invitations

void KX_IMManager::onLeaveChatRoom(const XmppEventPayload& payload) {
    const std::string groupId = groupIdOf(payload);
    // A departure notice is made only for groups marked with addGroupMemberChange.
    if (groupId.empty() || !isGroupMemberChangeByGroupId(groupId)) return;
    const std::string nick = ImPayload::text(payload.value, "NickName");
    runOn(kReceiveMsgQueue, [groupId, nick](KX_IMManager& self) {
        // The notice text is built from the departing member's nick.
        const std::string text = ImPayload::format("%@离开了群聊", nick);
        self.postLaterOnMain({ImNotifications::kNotificationMessageUpdate, groupId, Value{{"message", text}}, nullptr});
    });
}

void KX_IMManager::onMyLeaveChatRoom(const XmppEventPayload&) {}

void KX_IMManager::onChatRoomFaild(const XmppEventPayload& payload) {
    // The error is posted with the groupId as object, which is empty when the event carries no
    // room.
    postOnMain(base::Notification{ImNotifications::kChatGroupError, groupIdOf(payload),
                                  Value{{"errCode", ImPayload::text(payload.value, "errCode")},
                                        {"errMsg", ImPayload::text(payload.value, "errMsg")}},
                                  nullptr});
}

void KX_IMManager::onInviteChatRoom(const XmppEventPayload& payload) {
    if (!payload.room) return;
    // An invitation is answered by joining at once with my room nick, with no prompt.
    payload.room->joinWithNickName(getGroupNickNameByGroupId(payload.room->groupId()));
}

// --- topic, destroy, removal

void KX_IMManager::onChatRoomTopicChange(const XmppEventPayload& payload) {
    const std::string groupId = groupIdOf(payload);
    if (groupId.empty()) return;
    const Value value = payload.value;
    runOn(kReceiveMsgQueue, [groupId, value](KX_IMManager& self) {
        // A missing or non-numeric "Date" counts as 0.
        const double date = value.contains("Date") && value["Date"].is_number() ? value["Date"].get<double>() : 0;
        const std::string nick = ImPayload::text(value, "NickName");
        auto message = std::make_shared<Message>();
        message->from = groupId;
        message->messageType = 6;
        // The message text combines the formatted date, the nick and the new topic.
        message->message = "[" + self.application_->formattedDateDescription(date, self.clock_->now()) + "] " +
                           nick + "更新了群公告:" + ImPayload::text(value, "Topic") + "。";
        message->nickName = nick;
        self.onMain([groupId, message] {
            auto& center = base::NotificationCenter::defaultCenter();
            // Two notifications go out in order: the message update first, then the topic change.
            center.post(ImNotifications::messageNotification(ImNotifications::kNotificationMessageUpdate, groupId,
                                                             message));
            center.post(ImNotifications::kChatRoomTopicChange, groupId);
        });
    });
}

void KX_IMManager::onChatRoomDestroy(const XmppEventPayload& payload) {
    const auto room = payload.room;
    if (!room) return;
    const std::string reason = ImPayload::text(payload.value, "Reason");
    runOn(kReceiveMsgQueue, [room, reason](KX_IMManager& self) {
        const std::string groupId = room->groupId();
        {
            std::lock_guard<std::mutex> lock(self.cacheMutex_);
            // The search runs from the end of groupList_ and removes only the first match it
            // finds.
            for (size_t i = self.groupList_.size(); i-- > 0;) {
                if (ImPayload::text(self.groupList_[i], "groupId") == groupId) {
                    self.groupList_.erase(self.groupList_.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
            self.groupInfoDic_.erase(groupId);
            // The group's unread counts are dropped with its list and cache entries.
            self.notReadMsgByGroupDic_.erase(groupId);
        }
        if (self.hooks_.removeSessionById) self.hooks_.removeSessionById(groupId);
        // Unmarking also persists the marked-groups table.
        self.removeGroupMemberChange(groupId);
        // The room itself is passed as the notification's object.
        self.postLaterOnMain({ImNotifications::kChatRoomDestroy, groupId, Value{{"Reason", reason}}, room});
    });
}

void KX_IMManager::forgetGroup(const std::string& groupId, bool messagesToo) {
    // The group row goes first, then the session (through the hook), the recent contact and the
    // members, and the messages only when asked. With no store, only the session hook runs.
    auto db = store();
    if (db) db->deleteGroup(groupId);
    if (hooks_.removeSessionById) hooks_.removeSessionById(groupId);
    if (db) {
        db->removeRecentContact(groupId);
        db->deleteGroupMemberWithGroupId(groupId);
        if (messagesToo) db->deleteMessageWithXmppId(groupId);
    }
}

void KX_IMManager::onChatRoomRemoveMember(const XmppEventPayload& payload) {
    const auto room = payload.room;
    if (!room) return;
    const Value value = payload.value;
    runOn(kReceiveMsgQueue, [room, value](KX_IMManager& self) {
        // Only the removal of my own nick is handled; the removal of other members is ignored
        // here.
        if (ImPayload::text(value, "RemoveNickName") != self.myRoomNick()) return;
        const std::string groupId = room->groupId();
        // The quit result is not checked: local cleanup, including the group's messages, goes
        // ahead either way.
        room->quit();
        self.forgetGroup(groupId, true);
        {
            std::lock_guard<std::mutex> lock(self.cacheMutex_);
            self.notReadMsgByGroupDic_.erase(groupId);
        }
        self.postLaterOnMain({ImNotifications::kChatRoomRemoveMember, groupId,
                              Value{{"Reason", ImPayload::text(value, "Reason")},
                                    {"FromNickName", ImPayload::text(value, "FromNickName")}},
                              room});
    });
}

// --- registrations

void KX_IMManager::onChatRoomResgisterDelUser(const XmppEventPayload& payload) {
    const std::string groupId = groupIdOf(payload);
    // The user part of "Jid" is used. The comparison lowercases it but not the stored user name;
    // for example, "Bob@h" gives "Bob", which matches "bob".
    const std::string user = ImPayload::userPart(ImPayload::text(payload.value, "Jid"));
    // The member row is deleted for any user. The group itself is forgotten (messages kept) only
    // when the user is me.
    if (auto db = store(); db && !groupId.empty()) db->deleteGroupMember(user, groupId);
    if (!groupId.empty() && !user.empty() && ImPayload::lowerCased(user) == getLastUserName().value_or("")) {
        forgetGroup(groupId, false);
    }
    // The notification is posted even when the event carried no room.
    postOnMain(ImNotifications::kGroupmemberChanged);
}

void KX_IMManager::onChatRoomResgisterInviteUser(const XmppEventPayload& payload) {
    const std::string groupId = groupIdOf(payload);
    const std::string jid = ImPayload::text(payload.value, "Jid");
    if (jid.empty() || groupId.empty()) return;
    base::GlobalQueue::shared()->async(guarded([groupId, jid](KX_IMManager& self) {
        auto db = self.store();
        if (!db) return;
        Value row = db->selectUserByJID(jid);
        if (!row.is_object() && self.hooks_.updateUserHeaderImageWithXmppId) {
            self.hooks_.updateUserHeaderImageWithXmppId(jid);
            row = db->selectUserByJID(jid);
        }
        std::string name = ImPayload::text(row, "Name");
        if (name.empty()) name = ImPayload::userPart(jid);
        // An existing affiliation is kept; a new member gets "none".
        std::string affiliation = ImPayload::text(db->getGroupMemberInfoByJid(jid, groupId), "affiliation");
        if (affiliation.empty()) affiliation = "none";
        db->insertGroupMember(Value{{"name", name}, {"affiliation", affiliation}, {"jid", jid}}, groupId);
        self.postLaterOnMain({ImNotifications::kGroupmemberChanged, nullptr, nullptr, nullptr});
    }));
}

// --- my room list

void KX_IMManager::userMucList(const Value& payload) {
    // A payload without "MucListStr" is ignored and no stored group is touched.
    if (!payload.is_object() || !payload.contains("MucListStr")) return;
    const std::string list = ImPayload::text(payload, "MucListStr");
    base::GlobalQueue::shared()->async(guarded([list](KX_IMManager& self) {
        std::vector<std::string> ids;
        std::set<std::string> listed;
        // The split keeps empty pieces: "a,,b" gives "a", "", "b", and "a," gives "a", "". An
        // empty string yields one empty id, so ids stays empty and every stored group is forgotten
        // below.
        for (size_t start = 0; start <= list.size();) {
            size_t comma = list.find(',', start);
            if (comma == std::string::npos) comma = list.size();
            const std::string id = list.substr(start, comma - start);
            listed.insert(id);
            if (!id.empty()) ids.push_back(id);
            start = comma + 1;
        }
        auto db = self.store();
        if (!db) return;
        const Value stored = self.getMyGroupList();
        for (const auto& row : stored) {
            const std::string groupId = ImPayload::text(row, "GroupId");
            // Stored groups missing from the list are forgotten, but their messages are kept.
            if (!listed.count(groupId)) self.forgetGroup(groupId, false);
        }
        Value rows = Value::array();
        // Each row is [id, user part of id, 0].
        for (const auto& id : ids) rows.push_back(Value::array({id, ImPayload::userPart(id), 0}));
        db->bulkinsertGroups(rows);
        // Once the groups are stored, the message max time, the cards, the MUC history and the
        // list notification follow in that order.
        if (self.hooks_.updateGroupMsgMaxTime) self.hooks_.updateGroupMsgMaxTime(false);
        self.updateMyGroupListCards(ids);
        if (self.hooks_.getMucHistory) self.hooks_.getMucHistory();
        self.postLaterOnMain({ImNotifications::kMyGroupListUpdate, nullptr, nullptr, nullptr});
    }));
}

// --- the room card

void KX_IMManager::groupCardUpdate(const RoomPtr& room, const Value& card) {
    if (!room) return;
    const std::string groupId = room->groupId();
    // An empty or non-object card leads to a fetch through updateGroupCardByGroupId, which
    // notifies only on success.
    const bool given = card.is_object() && !card.empty();
    base::GlobalQueue::shared()->async(guarded([groupId, card, given](KX_IMManager& self) {
        if (!given) {
            self.updateGroupCardByGroupId(groupId);
            return;
        }
        // The given card is written as a one-element array, and the nickname change is always
        // posted afterwards.
        if (auto db = self.store()) db->bulkUpdateGroupCards(Value::array({card}));
        self.postLaterOnMain({ImNotifications::kGroupNickNameChanged, groupId, nullptr, nullptr});
    }));
}

Value KX_IMManager::getUserInfoByGroupName(const std::string& text) {
    auto db = store();
    const Value row = db ? db->selectUserByIndex(text) : Value();
    // A missing store or a non-object row gives a null Value.
    return row.is_object() ? row : Value();
}
