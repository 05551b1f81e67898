/*
 * Tracks chat rooms in two maps keyed by group id, both under one recursive mutex: globalGroupDic_
 * for every known room and groupInfoDic_ for rooms the user has joined. Incoming presences and
 * messages are routed by the sender's bare JID. When that JID is on the conference subdomain of
 * the given domain, roomForRouting finds or creates the room and the room's own filter decides the
 * result. Rooms created on demand are announced to the stack after the lock is released.
 */
#include "xmpp/rooms/ChatRoomManager.h"

#include "xmpp/rooms/XmppChatRoom.h"
#include "xmpp/engine/XmppStack.h"
#include "xmpp/stream/XMPPJID.h"

#include <algorithm>
#include <cctype>

namespace {

// Lowers byte by byte; the unsigned char cast keeps tolower defined for bytes above 127.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

ChatRoomManager& ChatRoomManager::sharedInstance() {
    static ChatRoomManager* instance = new ChatRoomManager();
    return *instance;
}

bool ChatRoomManager::isRoomJid(const std::string& jid, const std::string& domain) {
    auto parsed = XMPPJID::parse(jid);
    if (!parsed || parsed->user().empty() || domain.empty())
        return false;
    return lowerCase(parsed->domain()) == "conference." + lowerCase(domain);
}

// Replaces any room already stored under the same group id, unlike the merge methods, which keep
// the earlier room.
void ChatRoomManager::addChatRoom(const Room& room, const std::string& domain) {
    if (!room)
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    globalGroupDic_[room->groupId()] = room;
}

ChatRoomManager::Room ChatRoomManager::chatroomWithGroupId(const std::string& groupId) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = globalGroupDic_.find(groupId);
    return it == globalGroupDic_.end() ? nullptr : it->second;
}

ChatRoomManager::Room ChatRoomManager::chatroomWithRoomName(const std::string& roomName,
                                                            const std::string& domain) const {
    return chatroomWithGroupId(roomName + "@" + "conference" + "." + domain);
}

// Only records the room as joined; it is not added to the global map.
void ChatRoomManager::joinChatroom(const Room& room) {
    if (!room)
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    groupInfoDic_[room->groupId()] = room;
}

// emplace keeps the existing room when a group id is already present; null rooms are skipped.
void ChatRoomManager::mergeGlobalChatRooms(const std::vector<Room>& rooms) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const auto& room : rooms)
        if (room)
            globalGroupDic_.emplace(room->groupId(), room);
}

// Returns the room that ends up stored, which is the earlier one when the id was already known.
ChatRoomManager::Room ChatRoomManager::mergeGlobalXmppRoom(const Room& room) {
    if (!room)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return globalGroupDic_.emplace(room->groupId(), room).first->second;
}

std::vector<ChatRoomManager::Room> ChatRoomManager::globalRooms() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<Room> rooms;
    for (const auto& [id, room] : globalGroupDic_)
        rooms.push_back(room);
    return rooms;
}

std::vector<ChatRoomManager::Room> ChatRoomManager::allMyRooms() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<Room> rooms;
    for (const auto& [id, room] : groupInfoDic_)
        rooms.push_back(room);
    return rooms;
}

ChatRoomManager::Room ChatRoomManager::roomForRouting(const std::string& groupId,
                                                      const std::shared_ptr<XmppStack>& stack,
                                                      const std::string& domain) {
    Room room;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        auto it = globalGroupDic_.find(groupId);
        if (it != globalGroupDic_.end())
            return it->second;
        room = XmppChatRoom::initChatRoomWithXmppStack(stack, domain, groupId);
        room->setRoomName(groupId.substr(0, groupId.find('@')));
        globalGroupDic_[groupId] = room;
    }
    // The join callback runs outside the lock.
    if (stack)
        stack->privateOnChatRoomJoined(room);
    return room;
}

// False for a null or non-room presence; otherwise the room's filter decides.
bool ChatRoomManager::filterUserPresence(const base::XmlElementPtr& presence, const std::shared_ptr<XmppStack>& stack,
                                         const std::string& domain) {
    if (!presence)
        return false;
    auto from = XMPPJID::parse(presence->attributeValue("from"));
    if (!from || !isRoomJid(from->bare(), domain))
        return false;
    return roomForRouting(from->bare(), stack, domain)->filterRoomPresence(presence);
}

bool ChatRoomManager::filterUserMessage(const base::XmlElementPtr& message, const std::shared_ptr<XmppStack>& stack,
                                        const std::string& domain) {
    // A null or non-room message returns true, the opposite default of filterUserPresence.
    if (!message)
        return true;
    std::string jidText = message->attributeValue("from");
    // A conference "x" child redirects routing to the room JID it names instead of the sender.
    if (auto conference = message->child("x", XmppChatRoom::kConferenceNamespace))
        jidText = conference->attributeValue("jid");
    auto jid = XMPPJID::parse(jidText);
    if (!jid || !isRoomJid(jid->bare(), domain))
        return true;
    return roomForRouting(jid->bare(), stack, domain)->filterRoomMessage(message);
}
