/*
 * Represents one multi-user chat room on an XMPP stack: it builds and sends the presence, iq and
 * message stanzas for joining, leaving, admin actions and room queries, and handles the presences
 * and messages routed to it. A per-room mutex guards the text fields, callbacks and the member
 * table (keyed "groupId/nick"), while `joined_` is read and written without it. A process-wide
 * joined set, filled when the user's own join is confirmed, seeds `joined_` for rooms built later
 * under the same id. Member fetches and most stack reports run on the room's serial queue.
 * `quit()` parks a receipt in `quitSignal_`, and `innerFilterRoomPresence` signals it when the
 * room echoes the user's unavailable presence.
 */
#include "xmpp/rooms/XmppChatRoom.h"

#include "xmpp/engine/XmppIqManager.h"
#include "xmpp/engine/XmppStack.h"
#include "xmpp/stanzas/XmppStanzaValues.h"
#include "xmpp/stream/XMPPStream.h"

#include "store/IMDataManager.h"

#include "base/GlobalQueue.h"
#include "base/Logger.h"
#include "base/NotificationCenter.h"
#include "base/SerialQueue.h"
#include "base/XmlDelayTime.h"

using base::Value;
using base::XmlElement;
using base::XmlElementPtr;

namespace {

using Text = std::optional<std::string>;

// Group ids of the rooms whose own join was confirmed in this process.
std::mutex& joinedSetMutex() {
    // Allocated and never freed, so the mutex stays usable by code that runs during static
    // destruction.
    static auto* m = new std::mutex();
    return *m;
}

// Holds group ids added when the user's own available presence arrives; the constructor reads it
// so a rebuilt room object starts out as joined.
std::set<std::string>& joinedSet() {
    static auto* s = new std::set<std::string>();
    return *s;
}

// A null answer (no stack, no iq manager or no reply) counts as failure, just like an error iq.
bool isResultIq(const XmlElementPtr& answer) {
    return answer && answer->attributeValue("type") == "result";
}

// Each iq gets a fresh id, which `syncIq` then uses to match the reply.
XmlElementPtr newIq(const std::string& type, const std::string& to) {
    auto iq = XmlElement::create("iq", "jabber:client");
    iq->setAttribute("type", type);
    iq->setAttribute("to", to);
    iq->setAttribute("id", XMPPStream::generateUUID());
    return iq;
}

Text textOf(const XmlElementPtr& element) {
    if (!element)
        return std::nullopt;
    return element->text();
}

// Only string values count, so a key holding a number or null is treated as missing.
bool hasText(const Value& entry, const char* key) {
    return entry.contains(key) && entry[key].is_string();
}

}  // namespace

// --- creation

std::shared_ptr<XmppChatRoom> XmppChatRoom::initChatRoomWithXmppStack(const std::shared_ptr<XmppStack>& stack,
                                                                      const std::string& domain,
                                                                      const std::string& groupJid) {
    // Rooms are always owned by a shared_ptr, which `shared_from_this` in the report and presence
    // paths requires.
    return std::shared_ptr<XmppChatRoom>(new XmppChatRoom(stack, domain, groupJid));
}

XmppChatRoom::XmppChatRoom(const std::shared_ptr<XmppStack>& stack, const std::string& domain,
                           const std::string& groupJid)
    : groupJid_(XMPPJID::parse(groupJid).value_or(XMPPJID())), domain_(domain), internalStack_(stack) {
    groupId_ = groupJid_.empty() ? groupJid : groupJid_.bare();
    joined_ = isInJoinedRoomSet(groupJid);
    // Queue label is the full JID (or the raw string) plus "_group".
    chatroomQueue_ = base::SerialQueue::create((groupJid_.empty() ? groupJid : groupJid_.full()) + "_group");
}

XmppChatRoom::~XmppChatRoom() = default;

// The stack is held weakly; once it is released, `stack()` returns null and sends and reports
// quietly do nothing.
void XmppChatRoom::setNewStack(const std::shared_ptr<XmppStack>& stack) {
    std::lock_guard<std::mutex> lock(mutex_);
    internalStack_ = stack;
}

bool XmppChatRoom::isInJoinedRoomSet(const std::string& groupId) {
    std::lock_guard<std::mutex> lock(joinedSetMutex());
    return joinedSet().count(groupId) > 0;
}

// --- properties

#define ROOM_TEXT_PROPERTY(getter, setter, field)       \
    std::string XmppChatRoom::getter() const {          \
        std::lock_guard<std::mutex> lock(mutex_);       \
        return field;                                   \
    }                                                   \
    void XmppChatRoom::setter(const std::string& v) {   \
        std::lock_guard<std::mutex> lock(mutex_);       \
        field = v;                                      \
    }

// Each getter returns a copy taken under the lock, so callers never see a half-written string.
ROOM_TEXT_PROPERTY(nickName, setNickName, nickName_)
ROOM_TEXT_PROPERTY(password, setPassword, password_)
ROOM_TEXT_PROPERTY(roomName, setRoomName, roomName_)
ROOM_TEXT_PROPERTY(headerUrl, setHeaderUrl, headerUrl_)
ROOM_TEXT_PROPERTY(topic, setTopic, topic_)
ROOM_TEXT_PROPERTY(topicMessage, setTopicMessage, topicMessage_)
#undef ROOM_TEXT_PROPERTY

XmppChatRoom::JoinedBlock XmppChatRoom::onChatroomJoined() const {
    // Returns a copy, so the block can be called outside the lock, as the join path does on the
    // global queue.
    std::lock_guard<std::mutex> lock(mutex_);
    return onChatroomJoined_;
}

void XmppChatRoom::setOnChatroomJoined(JoinedBlock block) {
    std::lock_guard<std::mutex> lock(mutex_);
    onChatroomJoined_ = std::move(block);
}

std::shared_ptr<ChatRoomGroupDelegate> XmppChatRoom::delegate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Null once the delegate object is gone; callers must check.
    return delegate_.lock();
}

void XmppChatRoom::setDelegate(const std::weak_ptr<ChatRoomGroupDelegate>& d) {
    std::lock_guard<std::mutex> lock(mutex_);
    delegate_ = d;
}

base::Value XmppChatRoom::knownMembers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return members_;
}

// --- plumbing

std::shared_ptr<XmppStack> XmppChatRoom::stack() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return internalStack_.lock();
}

std::string XmppChatRoom::myFullJid() const {
    auto s = stack();
    return s && s->innerStream() ? s->innerStream()->myJID().full() : std::string();
}

double XmppChatRoom::now() const {
    auto s = stack();
    if (s && s->innerStream())
        return s->innerStream()->clock()->now();
    return base::Clock::shared()->now();
}

// Blocks the calling thread until the iq manager returns a reply or gives up; null when there is
// no stack or iq manager.
XmlElementPtr XmppChatRoom::syncIq(const XmlElementPtr& iq) {
    auto s = stack();
    if (!s || !s->iqmanager())
        return nullptr;
    return s->iqmanager()->syncSendIq(iq, iq->attributeValue("id"));
}

// True only when the stream confirms the write within `seconds`. This says nothing about whether
// the room accepted the stanza.
bool XmppChatRoom::waitForWrite(const XmlElementPtr& element, double seconds) {
    auto s = stack();
    auto stream = s ? s->innerStream() : nullptr;
    if (!stream)
        return false;
    auto receipt = stream->sendElementWithReceipt(element);
    return receipt && receipt->wait(seconds, stream->clock());
}

void XmppChatRoom::runOnRoomQueue(const std::function<void()>& task) {
    // Runs inline when already on the room queue, because a sync dispatch onto the same serial
    // queue would wait on itself.
    if (chatroomQueue_->isCurrent())
        task();
    else
        chatroomQueue_->sync(task);
}

void XmppChatRoom::reportOnRoomQueue(std::function<void(XmppStack&, const std::shared_ptr<XmppChatRoom>&)> report) {
    // Capturing `self` keeps the room alive until the queued report has run.
    auto self = shared_from_this();
    chatroomQueue_->async([self, report = std::move(report)] { self->reportNow(report); });
}

// Runs on the caller's thread, unlike `reportOnRoomQueue`; the report is dropped when the stack is
// gone.
void XmppChatRoom::reportNow(const std::function<void(XmppStack&, const std::shared_ptr<XmppChatRoom>&)>& report) {
    if (auto s = stack())
        report(*s, shared_from_this());
}

// --- joining and leaving

bool XmppChatRoom::sendPresenceJoin(const std::string& nickName, const std::string& password) {
    auto presence = XmlElement::create("presence", "jabber:client");
    presence->setAttribute("to", groupJid_.full() + "/" + nickName);
    presence->addChild("priority")->setText("5");
    auto x = presence->addChild("x", kMucNamespace);
    if (!password.empty())
        x->addChild("password")->setText(password);
    auto s = stack();
    if (s && s->innerStream())
        s->innerStream()->sendElement(presence);
    // Returns true even when there was no stream to send on.
    return true;
}

bool XmppChatRoom::joinWithNickName(const std::string& nickName) {
    sendPresenceJoin(nickName, "");
    // The registration iq is sent without waiting for its reply.
    registerGroup();
    return true;
}

bool XmppChatRoom::jonWithNickName(const std::string& nickName, bool needRegister) {
    sendPresenceJoin(nickName, "");
    if (needRegister)
        registerGroup();
    return true;
}

bool XmppChatRoom::joinWithNickNameWithPassword(const std::string& nickName, const std::string& password) {
    // This path sends the password but does not register membership.
    return sendPresenceJoin(nickName, password);
}

bool XmppChatRoom::registerGroup() {
    auto iq = newIq("set", groupJid_.full());
    iq->addChild("query", kMucRegisterNamespace);
    auto s = stack();
    if (s && s->iqmanager())
        s->iqmanager()->sendIq(iq);
    return true;
}

// Sends the membership-removal iq and waits for the reply, which is only logged; failure is not
// reported to the caller.
void XmppChatRoom::quitGroup() {
    auto iq = newIq("set", groupJid_.full());
    iq->addChild("query", kMucDelRegisterNamespace);
    auto answer = syncIq(iq);
    BLOG(Info, "leave membership of " << groupId_ << ": " << (answer ? answer->toString() : std::string("no answer")));
}

bool XmppChatRoom::quit() {
    // Membership is always dropped first, even when the room was never joined.
    quitGroup();
    if (!joined_.load())
        return true;

    auto presence = XmlElement::create("presence", "jabber:client");
    presence->setAttribute("to", groupId_ + "/" + nickName());
    presence->setAttribute("type", "unavailable");
    auto signal = std::make_shared<XMPPElementReceipt>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The receipt is stored before the unavailable presence goes out, so even a fast echo from
        // the room finds it to signal.
        quitSignal_ = signal;
    }
    // On a failed write `joined_` is left untouched and the caller gets false.
    if (!waitForWrite(presence, kQuitWriteTimeout))
        return false;

    // The room confirms with the own unavailable presence; a room that never
    // answers does not hold the caller for good.
    auto s = stack();
    // The wait result is ignored: after the timeout the room is treated as left anyway.
    signal->wait(kQuitConfirmTimeout, s && s->innerStream() ? s->innerStream()->clock() : base::Clock::shared());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared only if it is still this call's receipt, since a later `quit()` may have
        // replaced it.
        if (quitSignal_ == signal)
            quitSignal_.reset();
    }
    joined_ = false;
    return true;
}

// --- acting on the room

bool XmppChatRoom::updateGroupTopic(const std::string& topic, const std::string& myNickName) {
    // A groupchat message with a subject sets the topic; true means it was written, not that the
    // room accepted it.
    auto message = XmlElement::create("message", "jabber:client");
    message->setAttribute("to", groupId_);
    message->setAttribute("type", "groupchat");
    message->setAttribute("id", XMPPStream::generateUUID());
    message->addChild("subject")->setText(topic);
    return waitForWrite(message, kMessageWriteTimeout);
}

// Two steps: a direct invite message, then the invite-register iq. The result is false if either
// step fails, and the iq is not sent when the message write fails.
bool XmppChatRoom::inviteUser(const std::string& jid) {
    auto message = XmlElement::create("message", "jabber:client");
    message->setAttribute("from", myFullJid());
    message->setAttribute("to", groupId_);
    message->setAttribute("type", "normal");
    message->addChild("x", kMucUserNamespace)->addChild("invite")->setAttribute("to", jid);
    if (!waitForWrite(message, kMessageWriteTimeout))
        return false;
    return inviteRegisterUser(jid);
}

bool XmppChatRoom::inviteRegisterUser(const std::string& jid) {
    auto iq = newIq("set", groupId_);
    iq->addChild("query", kMucInviteNamespace)->addChild("invite")->setAttribute("jid", jid);
    return isResultIq(syncIq(iq));
}

// `flag` false sets affiliation "member", which is how admin rights are taken away; `real_jid` is
// added only when given.
bool XmppChatRoom::setAdmin(const std::string& nickName, const std::string& jid, bool flag) {
    auto iq = newIq("set", groupId_);
    iq->setAttribute("from", myFullJid());
    auto item = iq->addChild("query", kMucAdminNamespace)->addChild("item");
    item->setAttribute("nick", nickName);
    if (!jid.empty())
        item->setAttribute("real_jid", jid);
    item->setAttribute("affiliation", flag ? "admin" : "member");
    return isResultIq(syncIq(iq));
}

// Role "none" with a fixed reason; true only on a result iq.
bool XmppChatRoom::removeMember(const std::string& nickName, const std::string& jid) {
    auto iq = newIq("set", groupId_);
    iq->setAttribute("from", myFullJid());
    auto item = iq->addChild("query", kMucAdminNamespace)->addChild("item");
    item->setAttribute("nick", nickName);
    if (!jid.empty())
        item->setAttribute("real_jid", jid);
    item->setAttribute("role", "none");
    item->addChild("reason")->setText(kRemoveReason);
    return isResultIq(syncIq(iq));
}

// The outcome is only logged, so callers cannot tell if the kick worked.
void XmppChatRoom::kickUser(const std::string& nickName) {
    auto iq = newIq("set", groupId_);
    auto item = iq->addChild("query", kMucAdminNamespace)->addChild("item");
    item->setAttribute("nick", nickName);
    item->setAttribute("role", "none");
    auto answer = syncIq(iq);
    BLOG(Info, "kick " << nickName << " from " << groupId_ << ": "
                       << (answer ? answer->toString() : std::string("no answer")));
}

// Owner destroy request; the destroy element names the room itself as its `jid`.
bool XmppChatRoom::destoryChatRoomWithReason(const std::string& reason) {
    auto iq = newIq("set", groupId_);
    iq->setAttribute("from", myFullJid());
    auto destroy = iq->addChild("query", kMucOwnerNamespace)->addChild("destroy");
    destroy->setAttribute("jid", groupId_);
    destroy->addChild("reason")->setText(reason);
    return isResultIq(syncIq(iq));
}

// Asks the room for its disco features. A feature without `var` is kept as "NULL". Each password
// feature found posts a notification. With no answer the set is empty and `passwordProtected_`
// keeps its old value.
std::set<std::string> XmppChatRoom::queryInfo() {
    auto iq = newIq("get", groupId_);
    iq->setAttribute("from", myFullJid());
    iq->addChild("query", kDiscoInfoNamespace);
    auto answer = syncIq(iq);
    std::set<std::string> features;
    if (!answer)
        return features;
    bool isProtected = false;
    if (auto query = answer->child("query", kDiscoInfoNamespace)) {
        for (const auto& feature : query->childrenNamed("feature")) {
            std::string var = feature->attribute("var").value_or("NULL");
            if (var == kPasswordProtectedFeature) {
                isProtected = true;
                base::NotificationCenter::defaultCenter().post(kPasswordProtectNotification, groupId_);
            }
            features.insert(var);
        }
    }
    passwordProtected_ = isProtected;
    return features;
}

// Returns nullopt unless the reply is a result. Data-form fields become configs keyed by their
// key, and fields without a key are dropped.
std::optional<XmppChatRoom::ConfigTable> XmppChatRoom::configure() {
    auto iq = newIq("get", groupId_);
    iq->addChild("query", kMucOwnerNamespace);
    auto answer = syncIq(iq);
    if (!isResultIq(answer))
        return std::nullopt;
    ConfigTable table;
    auto s = stack();
    XmppIqManager* iqManager = s ? s->iqmanager() : nullptr;
    auto query = answer->child("query", kMucOwnerNamespace);
    auto form = query ? query->child("x", XmppChatroomConfig::kDataNamespace) : nullptr;
    if (form) {
        const auto children = form->children();  // wrapping detaches each child
        for (const auto& child : children) {
            auto config = XmppChatroomConfig::configWithXmlElement(child, iqManager, groupId_);
            if (config->key())
                table[*config->key()] = config;
        }
    }
    auto maxUsers = table.find(XmppChatroomMaxUser);
    // 0 when the form has no max-users field.
    memberMaxCount_ = maxUsers == table.end() ? 0 : XmppStanzaValues::intValue(maxUsers->second->stringResult());
    return table;
}

base::Value XmppChatRoom::queryAllRegisterdRoom(const std::string& serviceJid, const std::shared_ptr<XmppStack>& stack) {
    Value rooms = Value::array();
    if (!stack || !stack->iqmanager())
        return rooms;
    auto iq = newIq("get", serviceJid);
    iq->addChild("query", kMucUserMucsNamespace);
    auto answer = stack->iqmanager()->syncSendIq(iq, iq->attributeValue("id"));
    if (!isResultIq(answer))
        return rooms;
    if (auto query = answer->child("query", kMucUserMucsNamespace)) {
        for (const auto& room : query->childrenNamed("muc_rooms")) {
            auto name = room->attribute("name");
            if (!name || name->empty())
                continue;
            rooms.push_back(Value{{"groupId", *name + "@" + serviceJid}, {"roomName", *name}});
        }
    }
    return rooms;
}

// --- members

base::Value XmppChatRoom::members() {
    // Checked before the queue task runs: the full member list is fetched only when the table is
    // empty, while the registered list is fetched on every call.
    bool empty;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        empty = members_.empty();
    }
    // Sync on the room queue, so this blocks until both fetches finish; capturing `this` is enough
    // because the room outlives the call.
    runOnRoomQueue([this, empty] {
        if (empty)
            fetchMembersOnQueue();
        fetchExtraMembersOnQueue();
    });
    // A snapshot taken after the fetches.
    return knownMembers();
}

void XmppChatRoom::fetchMembers() {
    runOnRoomQueue([this] { fetchMembersOnQueue(); });
}

void XmppChatRoom::fetchExtraMembers() {
    runOnRoomQueue([this] { fetchExtraMembersOnQueue(); });
}

void XmppChatRoom::fetchMembersOnQueue() {
    auto iq = newIq("get", groupId_);
    iq->addChild("query", kDiscoItemsNamespace)->setAttribute("node", kMucTrafficNode);
    auto answer = syncIq(iq);
    if (!isResultIq(answer))
        return;
    auto query = answer->child("query", kDiscoItemsNamespace);
    if (!query)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& item : query->childrenNamed("item")) {
        const std::string jid = item->attributeValue("jid");
        std::string name = item->attributeValue("name");
        if (name.empty())
            if (auto parsed = XMPPJID::parse(jid))
                name = parsed->resource();
        if (name.empty())
            continue;  // no nick to keep the member under
        Value entry = members_.contains(jid)
                          ? members_[jid]
                          : Value{{"name", name}, {"affiliation", "none"}, {"role", "participant"}};
        // Stored under "groupId/nick", the same key form the presence path uses.
        members_[groupId_ + "/" + name] = entry;
    }
}

std::string XmppChatRoom::displayNameFor(const std::string& jid, const std::string& user, const std::string& domain,
                                         int32_t productType, const std::string& stackDomain) const {
    // A substring match, so a domain that merely contains the stack's domain also counts as own.
    const bool ownDomain = !stackDomain.empty() && domain.find(stackDomain) != std::string::npos;
    bool useStoredName = false;
    // Product type 0 shows stored names for own-domain users, and 1 does so for other domains. Any
    // other value always shows the user part.
    if (productType == 0)
        useStoredName = ownDomain;
    else if (productType == 1)
        useStoredName = !ownDomain;
    if (!useStoredName)
        return user;
    auto store = IMDataManager::shareInstance();
    if (!store)
        return user;
    Value row = store->selectUserByJID(jid);
    // Falls back to the user part when the store row has no non-empty string "Name".
    if (row.is_object() && row.contains("Name") && row["Name"].is_string() && !row["Name"].get<std::string>().empty())
        return row["Name"].get<std::string>();
    return user;
}

void XmppChatRoom::fetchExtraMembersOnQueue() {
    auto iq = newIq("get", groupJid_.full());
    iq->addChild("query", kMucRegisterNamespace);
    auto answer = syncIq(iq);
    BLOG(Info, "registered members of " << groupId_ << ": "
                                        << (answer ? answer->toString() : std::string("no answer")));
    if (!isResultIq(answer))
        return;
    auto query = answer->child("query", kMucRegisterNamespace);
    if (!query)
        return;
    auto s = stack();
    const int32_t productType = s ? s->productType() : 0;
    const std::string stackDomain = s ? s->domain() : std::string();
    // Each `m_user` with a non-empty jid is merged. The user part is cut at the first '@' and the
    // domain taken after the last '@', e.g. "bob@d" → "bob", "d". A jid without '@' yields the
    // whole jid for both.
    for (const auto& user : query->childrenNamed("m_user")) {
        auto jid = user->attribute("jid");
        if (!jid || jid->empty())
            continue;
        const std::string affiliation = user->attribute("affiliation").value_or("none");
        const std::string userPart = jid->substr(0, jid->find('@'));
        const size_t at = jid->rfind('@');
        const std::string domain = at == std::string::npos ? *jid : jid->substr(at + 1);
        // The store is asked outside the room's lock.
        const std::string display = displayNameFor(*jid, userPart, domain, productType, stackDomain);
        const std::string key = groupId_ + "/" + display;

        std::lock_guard<std::mutex> lock(mutex_);
        Value entry = members_.contains(key) ? members_[key] : Value{{"affiliation", "none"}, {"name", display}};
        // A server-sent affiliation overwrites the stored one only for product type 0; otherwise
        // an existing entry keeps its own and a new one gets "none".
        if (productType == 0)
            entry["affiliation"] = affiliation;
        entry["jid"] = *jid;
        entry["real_jid"] = userPart;
        entry["domain"] = domain;
        members_[key] = entry;
    }
}

// --- routed stanzas

bool XmppChatRoom::filterRoomPresence(const XmlElementPtr& presence) {
    if (presence)
        innerFilterRoomPresence(presence);
    // Always true: every presence routed here counts as handled, including a null one.
    return true;
}

void XmppChatRoom::innerFilterRoomPresence(const XmlElementPtr& presence) {
    // Checks run in a fixed order, and each branch returns. Card update, kick, destroy, the user's
    // own presence, then other members. Putting kick before own means the user's own kick is
    // reported as a removal, not as a leave.
    auto self = shared_from_this();
    auto from = XMPPJID::parse(presence->attributeValue("from"));
    const Text nick = from && !from->resource().empty() ? Text(from->resource()) : std::nullopt;
    // With no resource in `from`, the key is "groupId/" with an empty nick.
    const std::string memberKey = groupId_ + "/" + nick.value_or("");
    // A presence without a type counts as "available".
    const std::string type = presence->attribute("type").value_or("available");

    // 1. The room's card changed.
    if (presence->xmlns() == kMucVcardUpdateNamespace) {
        Value info = Value::object();
        info["MN"] = groupId_;
        if (auto card = presence->child("vcard_updte")) {
            const std::pair<const char*, const char*> keys[] = {
                {"nick", "SN"}, {"desc", "MD"}, {"title", "MT"}, {"pic", "MP"}, {"version", "VS"}};
            for (const auto& [attribute, key] : keys)
                if (auto value = card->attribute(attribute))
                    info[key] = *value;
        }
        base::Notification note{kProfileChangedNotification, nullptr, info, self};
        base::NotificationCenter::defaultCenter().postOnMain(note);
        return;
    }

    auto x = presence->child("x", kMucUserNamespace);
    auto item = x ? x->child("item") : nullptr;

    // 2. Status codes. Only a presence with 110 speaks of the user.
    bool mine = false, kicked = false, renamed = false;
    if (x) {
        for (const auto& status : x->childrenNamed("status")) {
            switch (XmppStanzaValues::intValue(status->attribute("code"))) {
                case 110: mine = true; break;
                case 303: renamed = true; break;
                case 307: kicked = true; break;
                default: break;
            }
        }
    }
    if (kicked) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            members_.erase(memberKey);
        }
        auto actor = item ? item->child("actor") : nullptr;
        const Text actorNick = actor ? actor->attribute("nick") : std::nullopt;
        const Text reason = textOf(item ? item->child("reason") : nullptr);
        // `joined_` is cleared only when status 110 marks the kick as the user's own.
        if (mine)
            joined_ = false;
        reportNow([nick, actorNick, reason](XmppStack& s, const std::shared_ptr<XmppChatRoom>& room) {
            s.privateOnChatRoomWithRemoveNickName(room, nick, actorNick, reason);
        });
        return;
    }

    // 3. The room was destroyed: nobody is in it any more.
    if (auto destroy = x ? x->child("destroy") : nullptr) {
        const Text reason = textOf(destroy->child("reason"));
        joined_ = false;
        reportNow([nick, reason](XmppStack& s, const std::shared_ptr<XmppChatRoom>& room) {
            s.privateOnChatRoomWithDestoryReason(room, reason, nick);
        });
        // Membership removal runs on the room queue because `quitGroup` blocks on its iq.
        chatroomQueue_->async([self] { self->quitGroup(); });
        return;
    }

    // 4. The user's own occupancy.
    if (mine || type == "error") {
        if (type == "unavailable") {
            XMPPElementReceiptPtr signal;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                signal = quitSignal_;
                members_.erase(memberKey);
            }
            if (signal)
                signal->signalSuccess();
            // A rename (303) leaves the old nick only; the new one follows.
            if (!renamed)
                joined_ = false;
            reportOnRoomQueue([](XmppStack& s, const std::shared_ptr<XmppChatRoom>& room) {
                s.privateOnMyLeaveChatRoom(room);
                if (auto listener = room->delegate())
                    listener->onChatroomQuited();
            });
        } else if (type == "available") {
            // Item attributes are copied into the entry. The user's own entry is stored only when
            // both `real_jid` and `domain` are strings, but `nickName_` is updated either way.
            Value entry = Value::object();
            if (item)
                for (const auto& [name, value] : item->attributes())
                    entry[name] = value;
            entry["name"] = nick.value_or("");
            Text affiliation = hasText(entry, "affiliation") ? Text(entry["affiliation"].get<std::string>()) : std::nullopt;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (hasText(entry, "real_jid") && hasText(entry, "domain")) {
                    entry["jid"] = entry["real_jid"].get<std::string>() + "@" + entry["domain"].get<std::string>();
                    members_[memberKey] = entry;
                }
                nickName_ = nick.value_or("");
            }
            {
                std::lock_guard<std::mutex> lock(joinedSetMutex());
                joinedSet().insert(groupId_);
            }
            joined_ = true;
            // The join block runs before the stack report, both on the global queue and not on the
            // room queue.
            base::GlobalQueue::shared()->async([self, nick, affiliation] {
                if (auto block = self->onChatroomJoined())
                    block(self);
                self->reportNow([nick, affiliation](XmppStack& s, const std::shared_ptr<XmppChatRoom>& room) {
                    s.privateOnChatRoomWithMyJoinMember(room, nick, affiliation);
                });
            });
        } else if (type == "error") {
            auto error = presence->child("error");
            Text code = error ? error->attribute("code") : std::nullopt;
            std::string text;
            if (error)
                for (const auto& child : error->childrenNamed("text"))
                    text = child->text();
            reportOnRoomQueue([code, text](XmppStack& s, const std::shared_ptr<XmppChatRoom>& room) {
                s.privateOnChatRoomWithErrCode(room, code, text);
            });
        }
        return;
    }

    // 5. Another member.
    if (presence->xmlns() == kMucDelRegisterNamespace) {
        Text jid = presence->attribute("del_jid");
        // The jid is reported as is and may be nullopt when the attribute is missing.
        reportOnRoomQueue([jid](XmppStack& s, const std::shared_ptr<XmppChatRoom>& room) {
            s.privateOnChatRoomWithRegisterDelUser(room, jid);
        });
        return;
    }
    if (presence->xmlns() == kMucInviteNamespace) {
        Text jid = presence->attribute("invite_jid");
        reportOnRoomQueue([jid](XmppStack& s, const std::shared_ptr<XmppChatRoom>& room) {
            s.privateOnChatRoomWithRegisterInviteUser(room, jid);
        });
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Item attributes are merged over any stored entry for this nick, so earlier fields survive a
    // partial update.
    Value entry = members_.contains(memberKey) ? members_[memberKey] : Value::object();
    if (item)
        for (const auto& [name, value] : item->attributes())
            entry[name] = value;
    entry["name"] = nick.value_or("");
    // Leaving is an unavailable presence or a role of "none".
    const bool left = type == "unavailable" || (hasText(entry, "role") && entry["role"].get<std::string>() == "none");
    if (left) {
        members_.erase(memberKey);
        // The lock is released before the report is queued, so report code can read the room.
        lock.unlock();
        reportOnRoomQueue([nick](XmppStack& s, const std::shared_ptr<XmppChatRoom>& room) {
            s.privateOnChatRoomWithLeaveMember(room, nick);
        });
    } else if (hasText(entry, "real_jid") && hasText(entry, "domain")) {
        entry["jid"] = entry["real_jid"].get<std::string>() + "@" + entry["domain"].get<std::string>();
        members_[memberKey] = entry;
        lock.unlock();
        reportOnRoomQueue([entry](XmppStack& s, const std::shared_ptr<XmppChatRoom>& room) {
            s.privateOnChatRoomWithJoinMember(room, entry);
        });
    }
}

bool XmppChatRoom::filterRoomMessage(const XmlElementPtr& message) {
    // The return value tells the manager whether to report the message as an ordinary group
    // message; subject and invite messages return false.
    if (!message)
        return true;
    if (auto subject = message->child("subject")) {
        const std::string text = subject->text();
        setTopic(text);
        // The delayed-delivery stamp is preferred, else the stream clock's current time.
        const double date = base::XmlDelayTime::delayedDeliveryDate(*message).value_or(now());
        auto from = XMPPJID::parse(message->attributeValue("from"));
        const Text nick = from ? Text(from->resource()) : std::nullopt;
        reportOnRoomQueue([nick, text, date](XmppStack& s, const std::shared_ptr<XmppChatRoom>& room) {
            s.privateOnChatRoomWithUpdateNickName(room, nick, text, date);
        });
        return false;
    }
    if (auto x = message->child("x", kMucUserNamespace)) {
        // An invite is reported only when automatic confirmation is on, but it is consumed either
        // way.
        if (x->child("invite") && autoConfirmAddGroup())
            reportOnRoomQueue([](XmppStack& s, const std::shared_ptr<XmppChatRoom>& room) {
                s.privateonInvateChatRoom(room);
            });
        return false;
    }
    if (message->child("x", kConferenceNamespace)) {
        if (autoConfirmAddGroup())
            reportOnRoomQueue([](XmppStack& s, const std::shared_ptr<XmppChatRoom>& room) {
                s.privateonInvateChatRoom(room);
            });
        return false;
    }
    // With no delegate the message is not passed on here, yet true is still returned.
    if (auto listener = delegate()) {
        const std::string fromText = message->attributeValue("from");
        BLOG(Info, "didReceiveMessage, " << fromText << ", " << message->toString());
        // A `from` that fails to parse skips the delegate call.
        if (auto from = XMPPJID::parse(fromText)) {
            const std::string body = message->childText("body");
            const std::string full = from->full();
            chatroomQueue_->async([listener, body, full] { listener->onReceivedMessage(body, full); });
        }
    }
    return true;
}
