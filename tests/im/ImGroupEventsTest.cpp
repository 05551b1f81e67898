// The room events as the XMPP layer raises them (rooms fed with the
// service's member presences): my join with the member rows, member cards and
// head images and the composed group head image; my room list; leaving,
// errors, topics, destroyed rooms, removals and registrations; and the group
// operations that need no server (cards against the stand-in, the head image
// lookup, ownership, member-change marks).
#include "ImSignedInFixture.h"

#include "im/manager/ImNotifications.h"
#include "HeadlessGraphics.h"

#include "service/StandInGroupCards.h"

#include "xmpp/facade/XmppEventPayload.h"
#include "xmpp/rooms/XmppChatRoom.h"

#include "base/GlobalQueue.h"

#include <atomic>

namespace group_events_test {

using base::Value;
namespace N = ImNotifications;
namespace P = ServicePaths;
namespace fs = std::filesystem;

// Every test here works on this one room jid.
constexpr const char* kGroup = "team@conference.localhost";

// Replaces the manager's hooks with recorders that append to calls_ under callsMutex_. log_
// captures the listed notifications. room_ is built on the facade's stack but is not registered
// with the manager until an event registers it.
class ImGroupEvents : public ImSignedInFixture {
protected:
    void SetUp() override {
        ImSignedInFixture::SetUp();
        // A 60 x 60 default header, whose size sets the tile size in the composed group image.
        app_->addImage("default_header_2.png", 60, 60);
        manager_->setDefaultHeaderImage(nullptr);
        auto& hooks = manager_->hooks();
        hooks.removeSessionById = [this](const std::string& jid) { record("removeSession:" + jid); };
        // Records the ids comma-joined in the order given, with no leading separator. It returns
        // true so the manager treats the update as done.
        hooks.updateGroupCard = [this](const std::vector<std::string>& ids) {
            std::string joined;
            for (const auto& id : ids) joined += (joined.empty() ? "" : ",") + id;
            record("updateGroupCard:" + joined);
            return true;
        };
        hooks.updateGroupMsgMaxTime = [this](bool all) { record(std::string("groupMsgMaxTime:") + (all ? "1" : "0")); };
        hooks.getMucHistory = [this] { record("getMucHistory"); };
        hooks.updateUserHeaderImageWithXmppId = [this](const std::string& jid) { record("userCard:" + jid); };
        // Only the notifications named here are logged; any others are ignored by log_.
        log_ = std::make_unique<NotificationLog>(std::vector<std::string>{
            N::kMyJoinGroup, N::kMyGroupListUpdate, N::kGroupHeaderImageUpdate, N::kNotificationMessageUpdate,
            N::kChatRoomTopicChange, N::kChatRoomDestroy, N::kChatRoomRemoveMember, N::kChatGroupError,
            N::kGroupmemberChanged, N::kUserStatusChange, N::kGroupNickNameChanged, N::kGroupCardChanged,
            N::kNotificationSessionListUpdate});
        // The room name "team" becomes the stored card name when a join stores the group.
        room_ = XmppChatRoom::initChatRoomWithXmppStack(facade_->xmppStack(), "localhost", kGroup);
        room_->setRoomName("team");
    }
    void TearDown() override {
        // The log is dropped before the base fixture tears down the manager and facade it
        // observes.
        log_.reset();
        ImSignedInFixture::TearDown();
    }

    void record(const std::string& call) {
        std::lock_guard<std::mutex> lock(callsMutex_);
        calls_.push_back(call);
    }
    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> lock(callsMutex_);
        return calls_;
    }
    size_t callCount(const std::string& prefix) {
        size_t n = 0;
        // rfind(prefix, 0) == 0 is a prefix test, so "userCard:" counts every user-card call.
        for (const auto& c : calls()) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    // Delivers the event through the facade registry with room_ as its room, the same path the
    // XMPP layer uses.
    void raiseRoom(int32_t event, Value value) {
        facade_->registry().raise(event, XmppEventPayload{std::move(value), room_});
    }
    // A member's presence as the service sends it (its jid in real_jid and
    // domain).
    void memberPresence(const std::string& nick, const std::string& affiliation = "member") {
        room_->filterRoomPresence(base::XmlElement::parse(
            "<presence from='" + std::string(kGroup) + "/" + nick +
            "'><x xmlns='http://jabber.org/protocol/muc#user'><item affiliation='" + affiliation +
            "' role='participant' real_jid='" + nick + "' domain='localhost'/></x></presence>"));
        room_->runningQueue()->sync([] {});
    }
    // Three rounds because work finishing on one queue can post to another. Each round drains the
    // three named manager queues that exist and the global queue, and a final settle catches what
    // the last round posted.
    void settleAll() {
        for (int i = 0; i < 3; ++i) {
            settle();
            for (const char* label : {KX_IMManager::kUpdateGroupMemberInfoQueue, KX_IMManager::kLoadUserHeaderQueue,
                                      KX_IMManager::kGroupImageQueue}) {
                if (auto queue = manager_->queueNamed(label)) queue->sync([] {});
            }
            base::GlobalQueue::shared()->sync([] {});
        }
        settle();
    }
    std::vector<std::string> memberNames() {
        std::vector<std::string> names;
        Value rows = db().getGroupMember(std::string(kGroup));
        // Accepts either the "Name" or "name" key. A non-array result is read as no members.
        for (const auto& r : rows.is_array() ? rows : Value::array()) names.push_back(r.value("Name", r.value("name", "")));
        return names;
    }
    // The group id is used directly as the file name in the image cache.
    std::string groupImage() { return manager_->imageCachePath() + kGroup; }

    std::shared_ptr<XmppChatRoom> room_;
    std::unique_ptr<NotificationLog> log_;
    std::mutex callsMutex_;
    std::vector<std::string> calls_;
};

TEST_F(ImGroupEvents, MyJoinStoresMembersRefreshesTheirCardsAndComposesTheHeadImage) {
    db().bulkInsertUserInfos(Value::array({{{"U", "alice"}, {"N", "Alice"}, {"D", ""}},
                                           {{"U", "bob"}, {"N", "Bob"}, {"D", ""}},
                                           {{"U", "carol"}, {"N", "Carol"}, {"D", ""}},
                                           {{"U", "dave"}, {"N", "Dave"}, {"D", ""}}}));
    // Bob's head is at a full service URL and is 121 px, one more than the 120 px limit.
    service_.setResponse("GET", "/heads/bob.png", StandInResponse::bytes(pngOfSize(121, 121), "image/png"));
    // Dave's head is given as a relative path, which the manager resolves under /file/.
    service_.setResponse("GET", "/file/heads/dave.png", StandInResponse::bytes(pngOfSize(120, 120), "image/png"));
    std::atomic<int> cardCalls{0};
    Value asked;
    // Records the version list the manager sends and answers with bob (version 5, full URL), carol
    // (no head) and dave (relative path with its own query).
    manager_->hooks().getUserCardsForGroup = [&](const Value& versions) {
        ++cardCalls;
        asked = versions;
        return Value::array({{{"U", "bob"}, {"V", "5"}, {"H", service_.url("/heads/bob.png")}},
                             {{"U", "carol"}, {"V", "2"}, {"H", ""}},
                             {{"U", "dave"}, {"V", "1"}, {"H", "heads/dave.png?s=1"}}});
    };
    for (const char* nick : {"bob", "carol", "dave"}) memberPresence(nick);
    // My own presence (status 110) puts me among the room's members.
    room_->filterRoomPresence(base::XmlElement::parse(
        "<presence from='" + std::string(kGroup) + "/alice'><x xmlns='http://jabber.org/protocol/muc#user'>"
        "<item affiliation='owner' role='moderator' real_jid='alice' domain='localhost'/><status code='110'/>"
        "</x></presence>"));
    settleAll();
    // NickName is empty, yet the members still list me by my user name.
    raiseRoom(XmppEventChatRoomMyJoin, Value{{"NickName", ""}, {"Affiliation", "owner"}});
    settleAll();

    // "kMyJoinGroup" at once, the new group's row and list later.
    const auto order = log_->sequence({N::kMyJoinGroup, N::kMyGroupListUpdate, N::kGroupHeaderImageUpdate});
    EXPECT_EQ(order, (std::vector<std::string>{N::kMyJoinGroup, N::kMyGroupListUpdate, N::kGroupHeaderImageUpdate}));
    EXPECT_EQ(log_->named(N::kMyGroupListUpdate)[0].object, kGroup);
    EXPECT_EQ(db().getGroupCardByGroupId(std::string(kGroup))["Name"], "team");
    EXPECT_EQ(sessionRow(kGroup)["ChatType"], 2);
    EXPECT_EQ(callCount("updateGroupCard:team@conference.localhost"), 1u);
    EXPECT_EQ(manager_->chatroomWithGroupId(kGroup), room_);

    // The members: mine (by my user name) and the room's.
    EXPECT_EQ(memberNames(), (std::vector<std::string>{"alice", "bob", "carol", "dave"}));
    EXPECT_TRUE(manager_->isGroupOwner(kGroup));
    // The version request covers all four members, including me.
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_EQ(cardCalls.load(), 1);

    // Head images: too wide is fitted to 120 x 120 and re-encoded, 120 wide is
    // kept as sent, none records the version only.
    const auto& images = manager_->imageCachePath();
    // Bob's 121 px image is fitted to 120 and re-encoded, and it is stored under a .jpg name even
    // though it arrived as PNG.
    auto bob = manager_->graphics()->decode(readFile(images + "bob.jpg"));
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->width(), 120);
    EXPECT_EQ(readFile(images + "dave.jpg"), pngOfSize(120, 120));
    // The request keeps its own query (s=1), then adds the size, the user and the key, in that
    // order.
    EXPECT_EQ(service_.requests("/file/heads/dave.png")[0].rawQuery.rfind("s=1&w=120&h=120&u=alice&k=K-alice", 0), 0u);
    // An address off the file root (a member can set any) gets no user or key.
    ASSERT_EQ(service_.requests("/heads/bob.png").size(), 1u);
    EXPECT_EQ(service_.requests("/heads/bob.png")[0].rawQuery, "w=120&h=120");
    // Carol's version 2 is stored as LastUpdateTime, and her empty H leaves no HeaderScr.
    EXPECT_EQ(db().selectUserByJID(std::string("carol@localhost"))["LastUpdateTime"], 2);
    EXPECT_FALSE(db().selectUserByJID(std::string("carol@localhost")).contains("HeaderScr"));

    // The composed image: 2 x 2, members with images first, default tiles after.
    auto composed = std::dynamic_pointer_cast<const HeadlessGraphics::Picture>(
        manager_->graphics()->decode(readFile(groupImage())));
    ASSERT_TRUE(composed);
    EXPECT_EQ(composed->width(), 122);
    ASSERT_EQ(composed->tiles().size(), 4u);
    EXPECT_EQ(composed->tiles()[0].tag, "png");
    EXPECT_EQ(composed->tiles()[1].tag, "png");
    EXPECT_EQ(composed->tiles()[2].tag, "image");
    EXPECT_EQ(composed->tiles()[1].rect.x, 62);
    // The screens get the composed image, not the default one.
    ASSERT_TRUE(manager_->getGroupImageByGroupId(kGroup));
    EXPECT_NE(manager_->getGroupImageByGroupId(kGroup), manager_->groupDefaultImage());
    EXPECT_EQ(manager_->getGroupImageByGroupId(kGroup)->width(), 122);

    // With the composed image there, a rejoin refreshes no cards; without it a
    // reconnection within a day does not either.
    raiseRoom(XmppEventChatRoomMyJoin, Value{{"NickName", "alice"}, {"Affiliation", "owner"}});
    settleAll();
    // Without the image, the next rejoin inside a day still asks for none and composes nothing.
    fs::remove(groupImage());
    raiseRoom(XmppEventChatRoomMyJoin, Value{{"NickName", "alice"}, {"Affiliation", "owner"}});
    settleAll();
    EXPECT_EQ(cardCalls.load(), 1);
    EXPECT_FALSE(fs::exists(groupImage()));
    // 86401 s is one second past a day. The following rejoin fetches cards again (the second call)
    // and recomposes the image.
    virtualClock_->advance(86401);
    raiseRoom(XmppEventChatRoomMyJoin, Value{{"NickName", "alice"}, {"Affiliation", "owner"}});
    settleAll();
    EXPECT_EQ(cardCalls.load(), 2);
    EXPECT_TRUE(fs::exists(groupImage()));
}

TEST_F(ImGroupEvents, MyRoomListReplacesTheStoredGroups) {
    db().insertGroupName(std::string("old@conference.localhost"), std::string("Old"));
    db().insertGroupName(std::string(kGroup), std::string("Our team"));
    manager_->saveMsg(*manager_->createMessageWithMsg("kept", std::nullopt, "old@conference.localhost",
                                                      Message::kGroupChat, 1),
                      "old@conference.localhost");
    // Empty entries between commas are skipped. old is dropped, team keeps its stored name "Our
    // team", and new gets the user part of its jid as its name.
    raise(XmppEventUserMucList, Value{{"MucListStr", std::string(kGroup) + ",,new@conference.localhost,"}});
    ASSERT_TRUE(log_->waitFor(N::kMyGroupListUpdate));
    settleAll();
    Value rows = manager_->getMyGroupList();
    std::map<std::string, std::string> names;
    for (const auto& r : rows) names[r["GroupId"]] = r["Name"];
    EXPECT_EQ(names, (std::map<std::string, std::string>{{kGroup, "Our team"}, {"new@conference.localhost", "new"}}));
    // The order is session removal for the dropped group, the max-time hook with false, one card
    // update for the listed ids in list order, and then history.
    EXPECT_EQ(calls(), (std::vector<std::string>{"removeSession:old@conference.localhost", "groupMsgMaxTime:0",
                                                 "updateGroupCard:team@conference.localhost,new@conference.localhost",
                                                 "getMucHistory"}));
    // A list-wide update carries no group id.
    EXPECT_TRUE(log_->named(N::kMyGroupListUpdate)[0].object.is_null());
    // Dropping the group removes its session but keeps its messages.
    EXPECT_FALSE(db().getMgsListBySessionId(std::string("old@conference.localhost")).empty());

    // An empty list from the service drops them all; without the key nothing.
    raise(XmppEventUserMucList, Value::object());
    raise(XmppEventUserMucList, Value{{"MucListStr", ""}});
    ASSERT_TRUE(log_->waitFor(N::kMyGroupListUpdate, 2));
    settleAll();
    EXPECT_EQ(manager_->getMyGroupList().size(), 0u);
    EXPECT_EQ(log_->count(N::kMyGroupListUpdate), 2u);
}

TEST_F(ImGroupEvents, DeparturesTopicsErrorsAndPresence) {
    // Before the group is marked as changed, a member leaving produces no message.
    raiseRoom(XmppEventChatRoomLeaveMember, Value{{"NickName", "bob"}});
    settleAll();
    EXPECT_EQ(log_->count(N::kNotificationMessageUpdate), 0u);
    manager_->addGroupMemberChange(kGroup);
    EXPECT_TRUE(manager_->isGroupMemberChangeByGroupId(kGroup));
    // The mark is stored in settings as a dictionary keyed and valued by the group id.
    EXPECT_EQ(settings().userObjectForKey("kGroupMemberChangeDic"), (Value{{kGroup, kGroup}}));
    raiseRoom(XmppEventChatRoomLeaveMember, Value{{"NickName", "bob"}});
    raiseRoom(XmppEventChatRoomMyLeave, Value::object());
    raiseRoom(XmppEventChatRoomError, Value{{"errCode", "403"}, {"errMsg", "forbidden"}});
    raiseRoom(XmppEventChatRoomTopicChange, Value{{"NickName", "bob"}, {"Topic", "Plans"}, {"Date", now() - 60}});
    raise(XmppEventUserPresenceChange, "carol@localhost");
    settleAll();
    const auto updates = log_->named(N::kNotificationMessageUpdate);
    // Two messages: the leave text naming bob, then the topic as a type 6 message from bob. The
    // topic text opens with the day label for a time 60 s earlier.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].userInfo["message"], "bob离开了群聊");
    EXPECT_EQ(updates[1].message->messageType, 6);
    EXPECT_EQ(updates[1].message->nickName, "bob");
    const std::string text = updates[1].message->message;
    EXPECT_EQ(text.rfind("[今天 ", 0), 0u) << text;
    EXPECT_NE(text.find("] bob更新了群公告:Plans。"), std::string::npos) << text;
    // The topic change notification comes after its message update.
    EXPECT_EQ(log_->sequence({N::kNotificationMessageUpdate, N::kChatRoomTopicChange}).back(), N::kChatRoomTopicChange);
    ASSERT_EQ(log_->count(N::kChatGroupError), 1u);
    // The error code and text are passed through unchanged.
    EXPECT_EQ(log_->named(N::kChatGroupError)[0].userInfo, (Value{{"errCode", "403"}, {"errMsg", "forbidden"}}));
    EXPECT_EQ(log_->named(N::kUserStatusChange)[0].object, "carol@localhost");
    // None of these events writes a session row for the group.
    EXPECT_TRUE(row(kGroup).is_null());
}

TEST_F(ImGroupEvents, DestroyedRoomsAndRemovals) {
    db().insertGroupName(std::string(kGroup), std::string("Team"));
    manager_->saveMsg(*manager_->createMessageWithMsg("hi", std::nullopt, kGroup, Message::kGroupChat, 1), kGroup);
    // The joined event alone registers room_ with the manager.
    raiseRoom(XmppEventChatRoomJoined, nullptr);
    settleAll();
    EXPECT_EQ(manager_->chatroomWithGroupId(kGroup), room_);

    // Another member removed: nothing here.
    raiseRoom(XmppEventChatRoomRemoveMember, Value{{"RemoveNickName", "bob"}, {"FromNickName", "carol"}, {"Reason", "r"}});
    settleAll();
    EXPECT_EQ(log_->count(N::kChatRoomRemoveMember), 0u);

    raiseRoom(XmppEventChatRoomDestroy, Value{{"Reason", "closing"}, {"FromNickName", "carol"}});
    settleAll();
    ASSERT_EQ(log_->count(N::kChatRoomDestroy), 1u);
    // The destroy notification carries only the reason, not who destroyed the room.
    EXPECT_EQ(log_->named(N::kChatRoomDestroy)[0].userInfo, (Value{{"Reason", "closing"}}));
    EXPECT_EQ(manager_->chatroomWithGroupId(kGroup), nullptr);
    // The room is unregistered and its session removed, while the stored group and its messages
    // remain.
    EXPECT_EQ(callCount("removeSession:team@conference.localhost"), 1u);
    EXPECT_TRUE(db().checkGroup(std::string(kGroup)));
    EXPECT_FALSE(db().getMgsListBySessionId(std::string(kGroup)).empty());

    // I am removed: the group goes with its messages.
    raiseRoom(XmppEventChatRoomRemoveMember, Value{{"RemoveNickName", "alice"}, {"FromNickName", "carol"}, {"Reason", "r"}});
    settleAll();
    ASSERT_EQ(log_->count(N::kChatRoomRemoveMember), 1u);
    EXPECT_EQ(log_->named(N::kChatRoomRemoveMember)[0].userInfo, (Value{{"Reason", "r"}, {"FromNickName", "carol"}}));
    EXPECT_FALSE(db().checkGroup(std::string(kGroup)));
    EXPECT_TRUE(db().getMgsListBySessionId(std::string(kGroup)).empty());
}

TEST_F(ImGroupEvents, RegistrationsOfMembers) {
    db().insertGroupName(std::string(kGroup), std::string("Team"));
    db().bulkInsertUserInfos(Value::array({{{"U", "bob"}, {"N", "Bob Ba"}, {"D", ""}}}));
    // Bob is stored as a member with affiliation admin before his registration arrives.
    db().insertGroupMember(Value{{"name", "bob"}, {"jid", "bob@localhost"}, {"affiliation", "admin"}}, std::string(kGroup));
    raiseRoom(XmppEventChatRoomRegisterInviteUser, Value{{"Jid", "bob@localhost"}});
    raiseRoom(XmppEventChatRoomRegisterInviteUser, Value{{"Jid", "erin@localhost"}});
    // An event without Jid is ignored, which is why only two member changes are awaited.
    raiseRoom(XmppEventChatRoomRegisterInviteUser, Value::object());
    ASSERT_TRUE(log_->waitFor(N::kGroupmemberChanged, 2));
    settleAll();
    // Bob's row under his stored name, with the affiliation he had.
    std::map<std::string, std::string> affiliations;
    for (const auto& r : db().getGroupMember(std::string(kGroup))) {
        affiliations[r.value("Name", r.value("name", ""))] = r.value("Affiliation", r.value("affiliation", ""));
    }
    // Bob's row is keyed by his stored user name "Bob Ba" and keeps admin.
    EXPECT_EQ(affiliations["Bob Ba"], "admin");
    // erin has no stored user, so she gets affiliation "none" and one user-card request.
    EXPECT_EQ(db().getGroupMemberInfoByJid(std::string("erin@localhost"), std::string(kGroup))["affiliation"], "none");
    EXPECT_EQ(callCount("userCard:erin@localhost"), 1u);

    raiseRoom(XmppEventChatRoomRegisterDelUser, Value{{"Jid", "erin@localhost"}});
    settleAll();
    // Deleting another member keeps the group.
    EXPECT_TRUE(db().checkGroup(std::string(kGroup)));
    EXPECT_FALSE(db().checkGroupMember(std::string("erin"), std::string(kGroup)));
    // Deleting my own registration removes the group. The four member changes are the two valid
    // invites and the two deletes.
    raiseRoom(XmppEventChatRoomRegisterDelUser, Value{{"Jid", "alice@localhost"}});
    settleAll();
    EXPECT_FALSE(db().checkGroup(std::string(kGroup)));
    EXPECT_EQ(log_->count(N::kGroupmemberChanged), 4u);
}

TEST_F(ImGroupEvents, TheRoomCardNotification) {
    db().insertGroupName(std::string(kGroup), std::string("Team"));
    // The name under SN is stored as the group's card name.
    manager_->groupCardUpdate(room_, Value{{"MN", kGroup}, {"SN", "New name"}, {"VS", "4"}});
    ASSERT_TRUE(log_->waitFor(N::kGroupNickNameChanged));
    EXPECT_EQ(db().getGroupCardByGroupId(std::string(kGroup))["Name"], "New name");
    // An empty card still raises the nickname notification. Across both calls the group gets
    // exactly one card update request.
    manager_->groupCardUpdate(room_, Value::object());
    ASSERT_TRUE(log_->waitFor(N::kGroupNickNameChanged, 2));
    EXPECT_EQ(callCount("updateGroupCard:team@conference.localhost"), 1u);
}

class ImGroupOperations : public ImGroupEvents {
protected:
    void SetUp() override {
        ImGroupEvents::SetUp();
        // Installed on top of the base fixture so card requests to the service are answered.
        cards_ = std::make_unique<StandInGroupCards>(service_, P::kApiRoot);
        cards_->install();
    }
    std::unique_ptr<StandInGroupCards> cards_;
};

TEST_F(ImGroupOperations, TheGroupCardOnTheService) {
    EXPECT_EQ(KX_IMManager::defaultGroupSetting(), (Value{{"muc#roomconfig_publicroom", "0"},
                                                          {"muc#roomconfig_persistentroom", "1"},
                                                          {"muc#roomconfig_maxusers", "200"}}));
    db().insertGroupName(std::string(kGroup), std::string("Team"));
    // With every field empty, nothing is sent and the call returns false.
    EXPECT_FALSE(manager_->setMucVcardForGroupId(kGroup, "", "", "", ""));
    EXPECT_EQ(service_.requestCount(P::kSetMucVcard), 0u);

    EXPECT_TRUE(manager_->setMucVcardForGroupId(kGroup, "Renamed", "", "", ""));
    auto sent = service_.requests(P::kSetMucVcard);
    ASSERT_EQ(sent.size(), 1u);
    // Only non-empty fields are sent, next to muc_name, as a JSON array of one object.
    EXPECT_EQ(Value::parse(sent[0].body), Value::array({{{"muc_name", kGroup}, {"nick", "Renamed"}}}));
    EXPECT_EQ(sent[0].queryValue("platform"), "iphone");
    EXPECT_EQ(sent[0].header("content-type"), "application/json");
    const Value stored = db().getGroupCardByGroupId(std::string(kGroup));
    EXPECT_EQ(stored["Name"], "Renamed");
    // After this first set, the stored card's version is 1.
    EXPECT_EQ(stored["LastUpdateTime"], 1);
    settle();
    // The notifications come after a settle, so they are raised asynchronously.
    EXPECT_EQ(log_->named(N::kGroupCardChanged)[0].object, kGroup);
    EXPECT_EQ(log_->named(N::kGroupNickNameChanged)[0].userInfo, (Value{{"NickName", "Renamed"}}));

    // A reply with an empty data array makes the call return false, with no notification.
    service_.setResponse("POST", P::kSetMucVcard, StandInResponse::json(R"({"data":[]})"));
    log_->clear();
    EXPECT_FALSE(manager_->setMucVcardForGroupId(kGroup, "Again", "t", "", ""));
    settle();
    EXPECT_TRUE(log_->entries().empty());
}

TEST_F(ImGroupOperations, RoomsHeadImagesAndMarks) {
    // Joining with no nick uses my user name.
    EXPECT_TRUE(manager_->joinGroupId("lobby@conference.localhost", std::nullopt));
    ASSERT_TRUE(manager_->chatroomWithGroupId("lobby@conference.localhost"));
    EXPECT_EQ(manager_->chatroomWithGroupId("lobby@conference.localhost")->nickName(), "alice");
    EXPECT_EQ(manager_->getGroupNickNameByGroupId("lobby@conference.localhost"), "alice");
    // Quitting a room the manager does not hold returns false.
    EXPECT_FALSE(manager_->quitGroupId("unknown@conference.localhost"));
    EXPECT_FALSE(manager_->isGroupMemberChangeByGroupId(kGroup));
    EXPECT_FALSE(manager_->isGroupOwner(kGroup));

    // The room list rebuilt from the rooms the XMPP layer knows.
    auto known = XmppChatRoom::initChatRoomWithXmppStack(facade_->xmppStack(), "localhost", "known@conference.localhost");
    known->setRoomName("known");
    facade_->mergeGlobalChatRoom(known);
    // The manager installs this hook itself. Calling it rebuilds the room list from rooms merged
    // into the facade.
    ASSERT_TRUE(manager_->hooks().updateChatRoomList);
    manager_->hooks().updateChatRoomList();
    EXPECT_EQ(manager_->chatroomWithGroupId("known@conference.localhost"), known);

    // No composed image: the default one, kept from then on.
    auto image = manager_->getGroupImageByGroupId(kGroup);
    EXPECT_EQ(image, manager_->groupDefaultImage());
    std::ofstream(groupImage()) << HeadlessGraphics::pictureBytes(122, 122, "later");
    EXPECT_EQ(manager_->getGroupImageByGroupId(kGroup), image);
    // A group id that is no file name gets no file.
    EXPECT_EQ(manager_->getGroupImageByGroupId("../x"), manager_->groupDefaultImage());
}

TEST_F(ImGroupOperations, AddingMembersInvitesAtOnceOnlyWhenJoined) {
    int called = 0;
    // fresh is not joined, so the invitation is held, the callback does not run, and
    // onChatroomJoined is set.
    manager_->joinGroupWithBuddies("fresh@conference.localhost", "", {"bob@localhost"}, [&] { ++called; });
    auto fresh = manager_->chatroomWithGroupId("fresh@conference.localhost");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(fresh->onChatroomJoined()) << "the invitation waits for the join";

    // My own presence (status 110) marks room_ as joined before the joined event registers it.
    room_->filterRoomPresence(base::XmlElement::parse(
        "<presence from='" + std::string(kGroup) + "/alice'><x xmlns='http://jabber.org/protocol/muc#user'>"
        "<item affiliation='owner' role='moderator'/><status code='110'/></x></presence>"));
    ASSERT_TRUE(room_->isJoined());
    raiseRoom(XmppEventChatRoomJoined, nullptr);
    settle();
    // room_ is joined, so the invitation goes at once, the callback runs synchronously, and
    // nothing is left pending.
    manager_->joinGroupWithBuddies(kGroup, "", {"bob@localhost"}, [&] { ++called; });
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(room_->onChatroomJoined());
}

TEST_F(ImGroupOperations, HistoryPagesAsTheServiceSendsThem) {
    service_.setResponse("POST", P::kGetMucMsgPage, StandInResponse::json(R"({"errcode":0,"data":[{"N":"bob"}]})"));
    service_.setResponse("GET", P::kGetCmsgInfo, StandInResponse::json(R"([{"F":"bob"}])"));
    // Without a group name the call returns null and sends no request.
    EXPECT_TRUE(manager_->grouplogWithGroupName(std::nullopt, 0, 20, 0).is_null());
    EXPECT_EQ(service_.requestCount(P::kGetMucMsgPage), 0u);
    EXPECT_EQ(manager_->grouplogWithGroupName(std::string("team"), 0, 20, 1), Value::array({{{"N", "bob"}}}));
    // A timestamp of 0 becomes now in seconds, and every value in the body is sent as a string.
    EXPECT_EQ(Value::parse(service_.requests(P::kGetMucMsgPage)[0].body),
              (Value{{"muc_name", "team"},
                     {"timestamp", std::to_string(static_cast<int64_t>(now()))},
                     {"limitnum", "20"},
                     {"direction", "1"},
                     {"client_type", "zarvo"}}));
    EXPECT_EQ(manager_->userChatlogWithFrom("bob@localhost", "alice@localhost", 0, 10, 0),
              Value::array({{{"F", "bob"}}}));
    const auto asked = service_.requests(P::kGetCmsgInfo)[0];
    // The one-to-one log sends now in milliseconds when given 0.
    EXPECT_EQ(asked.queryValue("timestamp"), std::to_string(static_cast<int64_t>(now()) * 1000));
    EXPECT_EQ(asked.queryValue("from"), "bob@localhost");
    EXPECT_EQ(asked.queryValue("server"), "localhost");
    EXPECT_EQ(asked.queryValue("c"), "zarvo");
    service_.setResponse("POST", P::kGetMucMsgPage, StandInResponse::json(R"({"errcode":2,"data":[]})"));
    // A non-zero errcode yields null.
    EXPECT_TRUE(manager_->grouplogWithGroupName(std::string("team"), 5, 20, 1).is_null());
}

}  // namespace group_events_test
