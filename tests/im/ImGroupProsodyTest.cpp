// Groups and live location end to end: the manager signed in as alice on a
// real prosody with its multi-user chat component, bob and carol on facades
// of their own. A room bob made is joined through the manager (member rows,
// conversation row, group head image); group messages with mentions, a burst
// and my own echo; a live-location share between the three accounts.
#include "ImProsodyFixture.h"

#include "im/manager/ImNotifications.h"

#include "xmpp/facade/XmppEventType.h"
#include "xmpp/rooms/ChatRoomManager.h"
#include "xmpp/rooms/XmppChatRoom.h"
#include "xmpp/rooms/XmppChatroomConfig.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

namespace group_prosody_test {

using base::Value;
namespace N = ImNotifications;

class ImGroupProsody : public ImProsodyFixture {
protected:
    void SetUp() override {
        // What prosody routes is kept, as the service keeps it.
        extraProsodyConfig_ = "zarvo_history_file = \"" + routedFile() + "\"\n";
        ImProsodyFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(server_->addUser("carol", "pc-ss")) << server_->error();
        // Each account keeps its own rooms, as in its own client.
        facade_->xmppStack()->setRoomRegistry(std::make_shared<ChatRoomManager>());
        manager_->hooks().myNickname = [] { return std::string("Alice"); };
        log_ = std::make_unique<NotificationLog>(std::vector<std::string>{
            N::kMyJoinGroup, N::kMyGroupListUpdate, N::kGroupHeaderImageUpdate, N::kAtALLChange, N::kAtMeChange,
            N::kBeignShareLocation, N::kJoinShareLocation, N::kShareLocationInfo, N::kQuitShareLocation,
            N::kEndShareLocation, N::kNotificationMessageUpdate, N::kRevokeMsg});
    }
    void TearDown() override {
        log_.reset();
        carol_.reset();
        ImProsodyFixture::TearDown();
    }

    ProsodyPeer& peer(std::unique_ptr<ProsodyPeer>& slot, const std::string& user, const std::string& password) {
        if (!slot) {
            slot = std::make_unique<ProsodyPeer>(*server_, user, password);
            slot->facade->xmppStack()->setRoomRegistry(std::make_shared<ChatRoomManager>());
            EXPECT_TRUE(slot->waitFor(XmppEventLoginComplate)) << server_->logTail();
        }
        return *slot;
    }
    ProsodyPeer& carol() { return peer(carol_, "carol", "pc-ss"); }

    // A room that bob makes and opens: real JIDs shown to everyone.
    std::shared_ptr<XmppChatRoom> bobsRoom(const std::string& name) {
        ProsodyPeer& b = bob();
        auto made = XmppChatRoom::initChatRoomWithXmppStack(b.facade->xmppStack(), server_->domain(),
                                                            name + "@" + server_->mucDomain());
        made->setRoomName(name);
        auto room = b.facade->mergeGlobalChatRoom(made);
        room->joinWithNickName("bob");
        EXPECT_TRUE(b.waitFor(XmppEventChatRoomMyJoin)) << server_->logTail();
        auto form = room->configure();
        EXPECT_TRUE(form) << server_->logTail();
        if (form) {
            if (form->count("muc#roomconfig_whois")) (*form)["muc#roomconfig_whois"]->setStringResult("anyone");
            if (form->count(XmppChatroomPersistentroom)) (*form)[XmppChatroomPersistentroom]->setNumberResult(true);
        }
        return room;
    }
    bool sendToRoom(ProsodyPeer& from, const std::string& room, const std::string& id, const std::string& text) {
        return from.facade->sendGroupMessageWithInfo(text, "", room, id, 1, "");
    }
    bool stored(const std::string& id) { return row(id).is_object(); }

    std::unique_ptr<ProsodyPeer> carol_;
    std::unique_ptr<NotificationLog> log_;
};

TEST_F(ImGroupProsody, JoiningARoomGivesMembersConversationAndHeadImage) {
    ASSERT_TRUE(loginAlice()) << server_->logTail();
    auto room = bobsRoom("joined");
    const std::string groupId = room->groupId();

    ASSERT_TRUE(manager_->joinGroupId(groupId, std::nullopt));
    ASSERT_TRUE(log_->waitFor(N::kMyJoinGroup, 1, 20)) << server_->logTail();
    ASSERT_TRUE(log_->waitFor(N::kGroupHeaderImageUpdate, 1, 30)) << server_->logTail();
    settle();

    EXPECT_EQ(log_->named(N::kMyJoinGroup)[0].object, groupId);
    // (The room list of the login posts its own, without a group.)
    const auto lists = log_->named(N::kMyGroupListUpdate);
    EXPECT_TRUE(std::any_of(lists.begin(), lists.end(), [&](const auto& e) { return e.object == groupId; }));
    EXPECT_TRUE(db().checkGroup(groupId));
    ASSERT_TRUE(waitUntil([&] { return sessionRow(groupId).is_object(); }));
    EXPECT_EQ(sessionRow(groupId)["ChatType"], 2);
    // Member rows: bob (the room showed his JID) and me.
    EXPECT_TRUE(db().checkGroupMember(std::string("bob"), groupId));
    EXPECT_TRUE(db().checkGroupMember(std::string("alice"), groupId));
    EXPECT_EQ(db().getGroupMemberInfoByJid(std::string("bob@") + server_->domain(), groupId)["affiliation"], "owner");
    EXPECT_TRUE(std::filesystem::exists(manager_->groupHeaderImageCachePath() + groupId));
    EXPECT_NE(manager_->getGroupImageByGroupId(groupId), manager_->groupDefaultImage());
    EXPECT_EQ(manager_->chatroomWithGroupId(groupId)->nickName(), "alice");
}

TEST_F(ImGroupProsody, GroupMessagesMentionsABurstAndMyEcho) {
    ASSERT_TRUE(loginAlice()) << server_->logTail();
    auto room = bobsRoom("talk");
    const std::string groupId = room->groupId();
    ASSERT_TRUE(manager_->joinGroupId(groupId, std::nullopt));
    ASSERT_TRUE(log_->waitFor(N::kMyJoinGroup, 1, 20)) << server_->logTail();

    ASSERT_TRUE(sendToRoom(bob(), groupId, "M-ALL", "@all meeting at ten"));
    ASSERT_TRUE(waitUntil([&] { return stored("M-ALL"); }, 20)) << server_->logTail();
    ASSERT_TRUE(log_->waitFor(N::kAtALLChange));
    EXPECT_EQ(manager_->getAtAllInfoByJid(groupId)["NickName"], "bob");
    ASSERT_TRUE(sendToRoom(bob(), groupId, "M-ME", "thanks @Alice"));
    ASSERT_TRUE(log_->waitFor(N::kAtMeChange));
    EXPECT_EQ(manager_->getHasAtMeByJid(groupId), Value::array({"bob"}));
    EXPECT_EQ(row("M-ALL")["MsgDirection"], 1);
    EXPECT_EQ(row("M-ALL")["From"], "bob");

    // A burst sounds once, after its last message.
    NotificationLog::runUntil([] { return false; }, 0.3);
    const size_t before = app_->playedSounds().size();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(sendToRoom(bob(), groupId, "B" + std::to_string(i), "line"));
    ASSERT_TRUE(waitUntil([&] { return stored("B3"); }, 20));
    NotificationLog::runUntil([] { return false; }, 0.4);
    EXPECT_EQ(app_->playedSounds().size(), before + 1);
    EXPECT_EQ(manager_->getNotReadMsgCountByJid(groupId), 6);

    // My own message comes back from the room: stored as mine.
    auto mine = manager_->sendMessageToGroupId("from alice", groupId);
    ASSERT_TRUE(waitUntil([&] { return stored(mine->messageId()); }, 20)) << server_->logTail();
    EXPECT_EQ(row(mine->messageId())["MsgDirection"], 0);
    EXPECT_EQ(row(mine->messageId())["From"], "alice");
    EXPECT_EQ(manager_->getNotReadMsgCountByJid(groupId), 6);
}

TEST_F(ImGroupProsody, OnlyTheSenderRevokesAGroupMessageThroughTheRoom) {
    ASSERT_TRUE(loginAlice()) << server_->logTail();
    auto room = bobsRoom("undo");
    const std::string groupId = room->groupId();
    ASSERT_TRUE(manager_->joinGroupId(groupId, std::nullopt));
    ASSERT_TRUE(log_->waitFor(N::kMyJoinGroup, 1, 20)) << server_->logTail();
    ProsodyPeer& c = carol();
    auto carols = XmppChatRoom::initChatRoomWithXmppStack(c.facade->xmppStack(), server_->domain(), groupId);
    c.facade->mergeGlobalChatRoom(carols)->joinWithNickName("carol");
    ASSERT_TRUE(c.waitFor(XmppEventChatRoomMyJoin)) << server_->logTail();

    ASSERT_TRUE(sendToRoom(bob(), groupId, "G-UNDO", "bob's words"));
    ASSERT_TRUE(waitUntil([&] { return stored("G-UNDO"); }, 20)) << server_->logTail();
    EXPECT_EQ(row("G-UNDO")["From"], "bob");
    // The service kept it for the room's history: the member's nick and the
    // message as routed, stamped with the service's time.
    bool kept = false;
    for (const Value& line : routed()) {
        if (!line.is_object() || line.value("room", "") != groupId) continue;
        kept = line.value("N", "") == "bob" && line.value("B", "").find("G-UNDO") != std::string::npos &&
               line.value("B", "").find("jabber:stime:delay") != std::string::npos;
    }
    EXPECT_TRUE(kept) << "the routed group message is kept";

    // Another member tries first, then the sender: the room relays both from
    // the member's own occupant address, and only the sender's counts.
    ASSERT_TRUE(c.facade->revokeGroupMessageId("G-UNDO", "carol's forgery", groupId));
    ASSERT_TRUE(bob().facade->revokeGroupMessageId("G-UNDO", "bob took it back", groupId));
    ASSERT_TRUE(log_->waitFor(N::kRevokeMsg, 1, 20)) << server_->logTail();
    NotificationLog::runUntil([] { return false; }, 0.3);
    settle();
    EXPECT_EQ(row("G-UNDO")["MsgType"], -1);
    EXPECT_EQ(row("G-UNDO")["Content"], "bob took it back");
    ASSERT_EQ(log_->count(N::kRevokeMsg), 1u);
    EXPECT_EQ(log_->named(N::kRevokeMsg)[0].object, groupId);
    // (A revoke from the room's address alone, with no member's nick, is
    // refused as well; a room never sends one on its own.)
}

TEST_F(ImGroupProsody, ALiveLocationShareBetweenThreeAccounts) {
    ASSERT_TRUE(loginAlice()) << server_->logTail();
    const std::string alice = "alice@" + server_->domain();
    const std::string bobJid = "bob@" + server_->domain();
    const std::string carolJid = "carol@" + server_->domain();
    ProsodyPeer& b = bob();
    ProsodyPeer& c = carol();
    auto users = [&] { return manager_->getShareLocationUsersByShareLocationId("S-42"); };
    using Users = std::optional<std::vector<std::string>>;
    auto step = [&](const std::string& name, size_t count = 1) {
        return log_->waitFor(name, count, 20);
    };

    // Bob starts the share with an ordinary chat message.
    ASSERT_TRUE(b.facade->sendMessageWithInfo("发起了位置共享", Value{{"shareId", "S-42"}, {"fromId", bobJid}}.dump(),
                                              alice, "INV-1", 8192, ""));
    ASSERT_TRUE(step(N::kBeignShareLocation)) << server_->logTail();
    EXPECT_EQ(log_->named(N::kBeignShareLocation)[0].object, bobJid);
    EXPECT_EQ(users(), Users({bobJid}));

    ASSERT_TRUE(c.facade->joinShareLocationToUsers({alice, bobJid}, "S-42", 1));
    ASSERT_TRUE(step(N::kJoinShareLocation)) << server_->logTail();
    EXPECT_EQ(log_->named(N::kJoinShareLocation)[0].object, carolJid);
    EXPECT_EQ(users(), Users({bobJid, carolJid}));

    const std::string position = R"({"latitude":"31.23","longitude":"121.47","direction":"45"})";
    ASSERT_TRUE(b.facade->sendMyLocationToUsers({alice, carolJid}, position, "S-42", 2));
    ASSERT_TRUE(step(N::kShareLocationInfo));
    EXPECT_EQ(log_->named(N::kShareLocationInfo)[0].object, bobJid);
    EXPECT_EQ(log_->named(N::kShareLocationInfo)[0].message->message, position);
    EXPECT_EQ(users(), Users({bobJid, carolJid}));

    ASSERT_TRUE(b.facade->quitShareLocationToUsers({alice, carolJid}, "S-42", 3));
    ASSERT_TRUE(step(N::kQuitShareLocation));
    EXPECT_EQ(users(), Users({carolJid}));
    EXPECT_EQ(log_->count(N::kEndShareLocation), 0u);

    ASSERT_TRUE(c.facade->quitShareLocationToUsers({alice, bobJid}, "S-42", 3));
    ASSERT_TRUE(step(N::kEndShareLocation));
    EXPECT_EQ(users(), std::nullopt);
    EXPECT_EQ(log_->sequence({N::kBeignShareLocation, N::kJoinShareLocation, N::kShareLocationInfo,
                              N::kQuitShareLocation, N::kEndShareLocation}),
              (std::vector<std::string>{N::kBeignShareLocation, N::kJoinShareLocation, N::kShareLocationInfo,
                                        N::kQuitShareLocation, N::kQuitShareLocation, N::kEndShareLocation}));
    EXPECT_EQ(log_->named(N::kEndShareLocation)[0].object, carolJid);
    EXPECT_EQ(manager_->getShareLocationIdByJid(bobJid), "S-42");
}

}  // namespace group_prosody_test
