// The facade's room operations (the registry and the engine's room
// operations) and its answers to the room reports (events 223 to 234).
#include "xmpp/facade/XmppImManager.h"

#include "xmpp/rooms/ChatRoomManager.h"
#include "xmpp/engine/XmppStack.h"
#include "xmpp/rooms/XmppChatRoom.h"

using Room = std::shared_ptr<XmppChatRoom>;
using Text = std::optional<std::string>;

// Both lookups go to the engine's room registry, and the shared_ptr is returned just as the
// registry hands it back.
Room XmppImManager::chatroomWithGroupName(const std::string& roomName, const std::string& domain) {
    return xmppStack_->roomRegistry().chatroomWithRoomName(roomName, domain);
}

Room XmppImManager::chatroomWithGroupId(const std::string& groupId) {
    return xmppStack_->roomRegistry().chatroomWithGroupId(groupId);
}

// Refreshes before answering. When refreshChatRoom yields a list, it is merged into the registry.
// When it yields nullopt, the merge is skipped and the rooms already held are returned.
std::vector<Room> XmppImManager::chatRooms() {
    auto& registry = xmppStack_->roomRegistry();
    if (auto listed = xmppStack_->refreshChatRoom())
        registry.mergeGlobalChatRooms(*listed);
    return registry.globalRooms();
}

// A single room is merged through the same registry, and that call's result is returned.
Room XmppImManager::mergeGlobalChatRoom(const Room& room) {
    return xmppStack_->roomRegistry().mergeGlobalXmppRoom(room);
}

// The conference service name comes from the facade's domain: a domain() of "h" sends the query to
// "conference.h". The engine pointer is passed so the static query can use it.
base::Value XmppImManager::queryAllRegisterdRooms() {
    return XmppChatRoom::queryAllRegisterdRoom("conference." + domain(), xmppStack_);
}

// Joins and creation forward to the engine; createRoomWithAutoJoin maps to the engine's
// createRoomAutoJoin.
void XmppImManager::quickJoinAllGroup() { xmppStack_->quickJoinAllGroup(); }
void XmppImManager::quickJoinAllGroupV2() { xmppStack_->quickJoinAllGroupV2(); }
Room XmppImManager::createRoom(const std::string& roomName) { return xmppStack_->createRoom(roomName); }
Room XmppImManager::createRoomWithAutoJoin(const std::string& roomName, bool autoJoin) {
    return xmppStack_->createRoomAutoJoin(roomName, autoJoin);
}
// Both checks take the room jid and return the engine's bool.
bool XmppImManager::hasGroup(const std::string& roomJid) { return xmppStack_->hasGroup(roomJid); }
bool XmppImManager::needGroupPassword(const std::string& roomJid) { return xmppStack_->needGroupPassword(roomJid); }

// --- room reports

void XmppImManager::onChatRoomJoined(const Room& room) { XmppEventReporter::onChatRoomJoined(room); }

// Each report calls XmppEventReporter's version by qualified name, so the call goes straight to
// that class and never comes back through this override. Arguments pass unchanged, optionals
// included.
void XmppImManager::onChatRoomWithJoinMember(const Room& room, const base::Value& member) {
    XmppEventReporter::onChatRoomWithJoinMember(room, member);
}

void XmppImManager::onChatRoomWithLeaveMember(const Room& room, const Text& nickName) {
    XmppEventReporter::onChatRoomWithLeaveMember(room, nickName);
}

void XmppImManager::onChatRoomWithMyJoin(const Room& room, const Text& nickName, const Text& affiliation) {
    XmppEventReporter::onChatRoomWithMyJoin(room, nickName, affiliation);
}

void XmppImManager::onChatRoomWithErrCode(const Room& room, const Text& errCode, const Text& errMsg) {
    XmppEventReporter::onChatRoomWithErrCode(room, errCode, errMsg);
}

void XmppImManager::onChatRoomMyLeave(const Room& room) { XmppEventReporter::onChatRoomMyLeave(room); }

void XmppImManager::onInviteChatRoom(const Room& room) { XmppEventReporter::onInviteChatRoom(room); }

// date is an optional double and is passed through untouched.
void XmppImManager::onChatRoomWithUpdateNickName(const Room& room, const Text& nickName, const Text& topic,
                                                 std::optional<double> date) {
    XmppEventReporter::onChatRoomWithUpdateNickName(room, nickName, topic, date);
}

void XmppImManager::onChatRoomWithDestroyReason(const Room& room, const Text& reason, const Text& fromNickName) {
    XmppEventReporter::onChatRoomWithDestroyReason(room, reason, fromNickName);
}

// Three optional texts are passed: the removed nick, the remover's nick and the reason, kept in
// that order.
void XmppImManager::onChatRoomWithRemoveNickName(const Room& room, const Text& removeNickName,
                                                 const Text& fromNickName, const Text& reason) {
    XmppEventReporter::onChatRoomWithRemoveNickName(room, removeNickName, fromNickName, reason);
}

// The register delete and invite reports carry only the optional jid.
void XmppImManager::onChatRoomWithRegisterDelUser(const Room& room, const Text& jid) {
    XmppEventReporter::onChatRoomWithRegisterDelUser(room, jid);
}

void XmppImManager::onChatRoomWithRegisterInviteUser(const Room& room, const Text& jid) {
    XmppEventReporter::onChatRoomWithRegisterInviteUser(room, jid);
}
