// The engine's room operations: the user's rooms as a whole (join all,
// create, list, exist, password) and the forwarding of room reports to the
// chatRoomDelegate.
#include "xmpp/engine/XmppStack.h"

#include "xmpp/rooms/ChatRoomManager.h"
#include "xmpp/rooms/XmppChatRoom.h"

#include "base/Logger.h"

using base::XmlElement;
using base::XmlElementPtr;

namespace {

constexpr const char* kPresenceAllNamespace = "http://jabber.org/protocol/muc#presence_all";
constexpr const char* kPresenceAllV2Namespace = "http://jabber.org/protocol/muc#presence_all_v2";
constexpr const char* kRegisterNamespace = "jabber:iq:register";

// A null answer, as from a timeout, counts as a failure just like an error reply.
bool isResult(const XmlElementPtr& answer) {
    return answer && answer->attributeValue("type") == "result";
}

}  // namespace

// Falls back to the shared ChatRoomManager instance when no registry was set. It locks mutex_, so
// it must not be called while that non-recursive mutex is held.
ChatRoomManager& XmppStack::roomRegistry() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return roomRegistry_ ? *roomRegistry_ : ChatRoomManager::sharedInstance();
}

// Passing null makes later calls use the shared instance again.
void XmppStack::setRoomRegistry(std::shared_ptr<ChatRoomManager> registry) {
    std::lock_guard<std::mutex> lock(mutex_);
    roomRegistry_ = std::move(registry);
}

std::string XmppStack::conferenceServiceJid() const {
    // With domain example.org this gives conference.example.org, the address the room requests
    // below are sent to.
    return "conference." + domain();
}

void XmppStack::quickJoinAllGroup() {
    // One presence goes to the conference service itself, not to any room, with an x child in the
    // presence_all namespace.
    auto presence = XmlElement::create("presence", "jabber:client");
    presence->setAttribute("from", xmppStream_->myJID().full());
    presence->setAttribute("to", conferenceServiceJid());
    presence->addChild("x", kPresenceAllNamespace);
    xmppStream_->sendElement(presence);
}

void XmppStack::quickJoinAllGroupV2() {
    // Identical to the method above except for the namespace of the x child.
    auto presence = XmlElement::create("presence", "jabber:client");
    presence->setAttribute("from", xmppStream_->myJID().full());
    presence->setAttribute("to", conferenceServiceJid());
    presence->addChild("x", kPresenceAllV2Namespace);
    xmppStream_->sendElement(presence);
}

std::shared_ptr<XmppChatRoom> XmppStack::createRoom(const std::string& roomName) {
    return createRoomAutoJoin(roomName, true);
}

std::shared_ptr<XmppChatRoom> XmppStack::createRoomAutoJoin(const std::string& roomName, bool autoJoin) {
    auto& registry = roomRegistry();
    const std::string domain = this->domain();
    if (auto known = registry.chatroomWithRoomName(roomName, domain))
        return known;

    const std::string service = conferenceServiceJid();
    if (autoJoin) {
        const std::string id = XMPPStream::generateUUID();
        auto iq = XmlElement::create("iq", "jabber:client");
        iq->setAttribute("id", id);
        iq->setAttribute("type", "set");
        iq->setAttribute("from", xmppStream_->myJID().full());
        iq->setAttribute("to", service);
        auto x = iq->addChild("query", kRegisterNamespace)->addChild("x", "jabber:x:data");
        x->setAttribute("type", "submit");
        auto field = x->addChild("field");
        field->setAttribute("type", "text-single");
        field->setAttribute("var", "nick");
        field->addChild("value")->setText(roomName);
        // The iq id doubles as the key syncSendIq waits on.
        auto answer = iqManager_->syncSendIq(iq, id);
        if (!isResult(answer)) {
            BLOG(Warn, (answer ? answer->toString() : std::string("no answer to the room registration")));
            return nullptr;
        }
    }
    auto room = XmppChatRoom::initChatRoomWithXmppStack(shared_from_this(), domain, roomName + "@" + service);
    room->setRoomName(roomName);
    registry.addChatRoom(room, domain);
    return room;
}

std::optional<std::vector<std::shared_ptr<XmppChatRoom>>> XmppStack::refreshChatRoom() {
    // Lists the conference service's rooms through a disco items query. A failed or missing reply
    // gives nullopt, while a reply without items gives an empty list. The rooms built here are not
    // added to the registry.
    const std::string id = XMPPStream::generateUUID();
    auto iq = XmlElement::create("iq", "jabber:client");
    iq->setAttribute("from", xmppStream_->myJID().full());
    iq->setAttribute("to", "conference." + domain());
    iq->setAttribute("id", id);
    iq->setAttribute("type", "get");
    iq->addChild("query", XmppChatRoom::kDiscoItemsNamespace);
    auto answer = iqManager_->syncSendIq(iq, id);
    if (!isResult(answer))
        return std::nullopt;
    auto query = answer->child("query", XmppChatRoom::kDiscoItemsNamespace);
    auto items = query ? query->childrenNamed("item") : std::vector<XmlElementPtr>();
    std::vector<std::shared_ptr<XmppChatRoom>> rooms;
    rooms.reserve(items.size() + 10);
    const std::string domain = this->domain();
    auto self = shared_from_this();
    for (const auto& item : items) {
        const std::string jid = item->attributeValue("jid");
        auto parsed = XMPPJID::parse(jid);
        // Items whose jid does not parse are skipped. Each remaining room is named after the user
        // part of its JID.
        if (!parsed)
            continue;
        auto room = XmppChatRoom::initChatRoomWithXmppStack(self, domain, jid);
        room->setRoomName(parsed->user());
        rooms.push_back(room);
    }
    return rooms;
}

namespace {

XmlElementPtr discoInfoIq(const std::string& from, const std::string& roomJid, const std::string& id) {
    auto iq = XmlElement::create("iq", "jabber:client");
    iq->setAttribute("type", "get");
    iq->setAttribute("from", from);
    iq->setAttribute("to", roomJid);
    iq->setAttribute("id", id);
    iq->addChild("query", XmppChatRoom::kDiscoInfoNamespace);
    return iq;
}

}  // namespace

bool XmppStack::hasGroup(const std::string& roomJid) {
    const std::string id = XMPPStream::generateUUID();
    auto answer = iqManager_->syncSendIq(discoInfoIq(xmppStream_->myJID().full(), roomJid, id), id);
    // Only an error reply whose error child has code 404 means the room is absent. No reply, a
    // result, or another error code such as 403 all give true.
    if (!answer || answer->attributeValue("type") != "error")
        return true;
    auto error = answer->child("error");
    return !(error && error->attributeValue("code") == "404");
}

bool XmppStack::needGroupPassword(const std::string& roomJid) {
    const std::string id = XMPPStream::generateUUID();
    auto answer = iqManager_->syncSendIq(discoInfoIq(xmppStream_->myJID().full(), roomJid, id), id);
    // True only when the disco info reply lists a feature whose var equals
    // kPasswordProtectedFeature. No reply or no query child gives false, and a feature without a
    // var is compared as the text NULL.
    auto query = answer ? answer->child("query", XmppChatRoom::kDiscoInfoNamespace) : nullptr;
    if (!query)
        return false;
    for (const auto& feature : query->childrenNamed("feature"))
        if (feature->attribute("var").value_or("NULL") == XmppChatRoom::kPasswordProtectedFeature)
            return true;
    return false;
}

void XmppStack::joinRoom(const std::shared_ptr<XmppChatRoom>& room, const std::string& nickName,
                         const std::string& password) {
    if (!room)
        return;
    auto presence = XmlElement::create("presence", "jabber:client");
    presence->setAttribute("from", xmppStream_->myJID().full());
    presence->setAttribute("to", room->groupId() + "/" + nickName);
    presence->addChild("x", XmppChatRoom::kMucNamespace);
    xmppStream_->sendElement(presence);
}

// --- room reports

void XmppStack::privateOnChatRoomJoined(const std::shared_ptr<XmppChatRoom>& room) {
    // Each report below fetches chatRoomDelegate() once and is dropped silently when no delegate
    // is set.
    if (auto d = chatRoomDelegate())
        d->onChatRoomJoined(room);
}

void XmppStack::privateOnChatRoomMessageReceived() {
    if (auto d = chatRoomDelegate())
        d->onChatRoomMessageReceived();
}

void XmppStack::privateOnChatRoomWithJoinMember(const std::shared_ptr<XmppChatRoom>& room, const base::Value& member) {
    if (auto d = chatRoomDelegate())
        d->onChatRoomWithJoinMember(room, member);
}

void XmppStack::privateOnChatRoomWithLeaveMember(const std::shared_ptr<XmppChatRoom>& room, const RoomText& nickName) {
    if (auto d = chatRoomDelegate())
        d->onChatRoomWithLeaveMember(room, nickName);
}

void XmppStack::privateOnChatRoomWithMyJoinMember(const std::shared_ptr<XmppChatRoom>& room, const RoomText& nickName,
                                                  const RoomText& affiliation) {
    // Reaches the delegate as onChatRoomWithMyJoin.
    if (auto d = chatRoomDelegate())
        d->onChatRoomWithMyJoin(room, nickName, affiliation);
}

void XmppStack::privateOnChatRoomWithErrCode(const std::shared_ptr<XmppChatRoom>& room, const RoomText& errCode,
                                             const RoomText& errMsg) {
    if (auto d = chatRoomDelegate())
        d->onChatRoomWithErrCode(room, errCode, errMsg);
}

void XmppStack::privateOnMyLeaveChatRoom(const std::shared_ptr<XmppChatRoom>& room) {
    if (auto d = chatRoomDelegate())
        d->onChatRoomMyLeave(room);
}

void XmppStack::privateonInvateChatRoom(const std::shared_ptr<XmppChatRoom>& room) {
    // Reaches the delegate as onInviteChatRoom.
    if (auto d = chatRoomDelegate())
        d->onInviteChatRoom(room);
}

void XmppStack::privateOnChatRoomWithUpdateNickName(const std::shared_ptr<XmppChatRoom>& room,
                                                    const RoomText& nickName, const RoomText& topic,
                                                    std::optional<double> date) {
    if (auto d = chatRoomDelegate())
        d->onChatRoomWithUpdateNickName(room, nickName, topic, date);
}

void XmppStack::privateOnChatRoomWithDestoryReason(const std::shared_ptr<XmppChatRoom>& room, const RoomText& reason,
                                                   const RoomText& fromNickName) {
    // Reaches the delegate as onChatRoomWithDestroyReason.
    if (auto d = chatRoomDelegate())
        d->onChatRoomWithDestroyReason(room, reason, fromNickName);
}

void XmppStack::privateOnChatRoomWithRemoveNickName(const std::shared_ptr<XmppChatRoom>& room,
                                                    const RoomText& removeNickName, const RoomText& fromNickName,
                                                    const RoomText& reason) {
    if (auto d = chatRoomDelegate())
        d->onChatRoomWithRemoveNickName(room, removeNickName, fromNickName, reason);
}

void XmppStack::privateOnChatRoomWithRegisterDelUser(const std::shared_ptr<XmppChatRoom>& room, const RoomText& jid) {
    if (auto d = chatRoomDelegate())
        d->onChatRoomWithRegisterDelUser(room, jid);
}

void XmppStack::privateOnChatRoomWithRegisterInviteUser(const std::shared_ptr<XmppChatRoom>& room,
                                                        const RoomText& jid) {
    if (auto d = chatRoomDelegate())
        d->onChatRoomWithRegisterInviteUser(room, jid);
}
