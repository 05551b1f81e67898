// Rooms end to end on a real server: prosody with its multi-user chat
// component on loopback, three accounts in one process (each with a room
// registry of its own, as each would have in its own client).
#include "xmpp/rooms/ChatRoomManager.h"
#include "xmpp/rooms/XmppChatRoom.h"
#include "xmpp/rooms/XmppChatroomConfig.h"
#include "xmpp/engine/XmppStack.h"

#include "RecordingRoomDelegate.h"
#include "xmpp/RecordingStackDelegate.h"
#include "support/ProsodyServer.h"

#include "base/Logger.h"
#include "base/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Watches the group messages that reach the session (the session itself
// routes room stanzas to the account's registry).
class GroupMessageWatcher : public XMPPStreamDelegate {
public:
    // Only groupchat messages that carry a body are recorded, as "<from>:<body>", where from is
    // the room JID with the sender's nick, such as "<room>/alice".
    void xmppStreamDidReceiveMessage(XMPPStream&, const base::XmlElementPtr& message) override {
        if (message->attributeValue("type") == "groupchat" && message->child("body"))
            groupMessages.add(message->attributeValue("from") + ":" + message->childText("body"));
    }
    EventLog groupMessages;
};

// One client per account: its own stack, delegates, room registry and router queue. It connects to
// the loopback server on that server's port and domain and trusts the server's CA file.
struct Account {
    Account(const ProsodyServer& server, const std::string& user, const std::string& password) {
        stack = XmppStack::create();
        stack->setHostName("127.0.0.1");
        stack->setPort(server.port());
        stack->setDomain(server.domain());
        stack->setUserId(user);
        stack->setPassword(password);
        stack->setAppVersion("1.0");
        stack->setPlatform("IOS");
        stack->setLoginType(1);
        stack->setProductType(1);
        stack->setDelegate(session);
        stack->setChatRoomDelegate(rooms);
        // Each account has a registry of its own, so the room objects one account makes are never
        // seen by another.
        stack->setRoomRegistry(registry);
        stack->innerStream()->setTrustedCAFile(server.caFile());
        // The stream gets only a raw pointer to the watcher. The destructor removes it there,
        // before the members, the watcher included, are destroyed.
        stack->innerStream()->addDelegate(router.get(), routerQueue);
    }
    ~Account() {
        stack->innerStream()->removeDelegate(router.get());
        stack->logout();
    }
    // Login counts only when the connect succeeds within 10 seconds and the session log then shows
    // "loginComplate" within 30.
    bool login() {
        XMPPError error;
        return stack->connectWithTimeout(10, &error) && session->log.waitFor("loginComplate", 30);
    }
    // The room JID is name@<conference service>. Merging returns the registry's existing object
    // for that JID if there is one, so the same name always gives back the same object.
    std::shared_ptr<XmppChatRoom> room(const std::string& name) {
        auto room = XmppChatRoom::initChatRoomWithXmppStack(stack, stack->domain(), name + "@" + stack->conferenceServiceJid());
        room->setRoomName(name);
        return registry->mergeGlobalXmppRoom(room);
    }

    std::shared_ptr<XmppStack> stack;
    std::shared_ptr<RecordingStackDelegate> session = std::make_shared<RecordingStackDelegate>();
    std::shared_ptr<RecordingRoomDelegate> rooms = std::make_shared<RecordingRoomDelegate>();
    std::shared_ptr<ChatRoomManager> registry = std::make_shared<ChatRoomManager>();
    base::QueuePtr routerQueue = base::SerialQueue::create("router");
    std::unique_ptr<GroupMessageWatcher> router = std::make_unique<GroupMessageWatcher>();
};

class ProsodyRoomsTest : public ::testing::Test {
protected:
    // One server, with multi-user chat on, serves the whole suite. Without prosody it is never
    // made, and SetUp skips every test; a failed user add (which also prevents the start) or a
    // failed start is kept in `failure` so that each test reports it.
    static void SetUpTestSuite() {
        if (!ProsodyServer::isAvailable()) return;
        ProsodyServer::Options options;
        options.muc = true;
        server = new ProsodyServer(options);
        for (const char* user : {"alice", "bob", "carol"})
            if (!server->addUser(user, std::string(user) + "-pw")) failure = server->error();
        if (failure.empty() && !server->start()) failure = server->error() + "\n" + server->logTail();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // Tests dereference `server` only after these checks pass.
    void SetUp() override {
        if (!ProsodyServer::isAvailable()) GTEST_SKIP() << "prosody is not installed";
        ASSERT_TRUE(failure.empty()) << failure;
    }
    // The counter is process-wide, so every room gets a name not used before on the shared server,
    // which stays up across tests.
    static std::string unique(const std::string& stem) {
        static std::atomic<int> counter{0};
        return stem + std::to_string(++counter);
    }

    static ProsodyServer* server;
    static std::string failure;
};

ProsodyServer* ProsodyRoomsTest::server = nullptr;
std::string ProsodyRoomsTest::failure;

TEST_F(ProsodyRoomsTest, CreateJoinTalkConfigureKickAndLeave) {
    Account alice(*server, "alice", "alice-pw"), bob(*server, "bob", "bob-pw"), carol(*server, "carol", "carol-pw");
    ASSERT_TRUE(alice.login()) << server->logTail();
    ASSERT_TRUE(bob.login()) << server->logTail();
    ASSERT_TRUE(carol.login()) << server->logTail();

    // Alice makes the room by joining it: the room confirms with 110 and 201.
    const std::string name = unique("team");
    auto room = alice.room(name);
    room->joinWithNickName("alice");
    // The expected line carries the nick and the owner affiliation.
    ASSERT_TRUE(alice.rooms->log.waitFor("myJoin:" + name + "[alice][owner]")) << server->logTail();
    EXPECT_TRUE(room->isJoined());
    EXPECT_EQ(room->nickName(), "alice");

    // The owner form, one field at a time: a secret makes the room password
    // protected, and the submit unlocks the new room.
    auto form = room->configure();
    ASSERT_TRUE(form) << server->logTail();
    ASSERT_TRUE(form->count(XmppChatroomPassword)) << "fields: " << form->size();
    EXPECT_TRUE((*form)[XmppChatroomPassword]->setStringResult("s3cret"));
    EXPECT_EQ((*form)[XmppChatroomPassword]->stringResult(), "s3cret");
    // This field is set only when the server offers it.
    if (form->count(XmppChatroomHasPassword))
        EXPECT_TRUE((*form)[XmppChatroomHasPassword]->setNumberResult(true));
    EXPECT_TRUE(alice.stack->hasGroup(room->groupId()));
    // The password requirement shows both through the stack's queries and in the room's disco info
    // feature.
    EXPECT_TRUE(alice.stack->needGroupPassword(room->groupId()));
    EXPECT_TRUE(room->queryInfo().count("muc_passwordprotected"));
    EXPECT_TRUE(room->isPasswordProtected());

    // Bob joins with the password; both see the subject.
    auto bobRoom = bob.room(name);
    bobRoom->joinWithNickNameWithPassword("bob", "s3cret");
    // Bob joins with affiliation "none".
    ASSERT_TRUE(bob.rooms->log.waitFor("myJoin:" + name + "[bob][none]")) << server->logTail();
    EXPECT_TRUE(room->updateGroupTopic("Plans", "alice"));
    // The match is by prefix because the last field of the topic line holds the date.
    EXPECT_TRUE(bob.rooms->log.waitFor([&](const std::vector<std::string>& lines) {
        for (const auto& l : lines) if (l.rfind("topic:" + name + "[alice][Plans][", 0) == 0) return true;
        return false;
    }));
    EXPECT_EQ(bobRoom->topic(), "Plans");

    // Talk: a group message from Alice reaches Bob as an ordinary one.
    auto message = base::XmlElement::create("message", "jabber:client");
    message->setAttribute("to", room->groupId());
    message->setAttribute("type", "groupchat");
    message->addChild("body")->setText("hello room");
    alice.stack->innerStream()->sendElement(message);
    EXPECT_TRUE(bob.router->groupMessages.waitFor(room->groupId() + "/alice:hello room"));

    // An invitation reaches Carol as an invitation to that room.
    room->inviteUser("carol@" + server->domain());
    // Carol's registry makes the room on the invitation, so a "joined" line comes before the
    // "invite" line.
    EXPECT_TRUE(carol.rooms->log.waitFor("invite:" + name)) << server->logTail();
    EXPECT_TRUE(carol.rooms->log.contains("joined:" + name));

    // Members as the room lists them.
    auto members = room->members();
    // The member list is only logged, not checked.
    BLOG(Info, "members on prosody: " << members.dump());

    // A kick reaches the kicked member, who is out; Alice stays.
    EXPECT_TRUE(room->removeMember("bob", ""));
    EXPECT_TRUE(bob.rooms->log.waitFor("remove:" + name + "[bob][alice][Sorry,I don't like you!]")) << server->logTail();
    EXPECT_FALSE(bobRoom->isJoined());
    // Only the prefix is matched on Alice's side, since her line's other fields are not checked.
    EXPECT_TRUE(alice.rooms->log.waitFor([&](const std::vector<std::string>& lines) {
        for (const auto& l : lines) if (l.rfind("remove:" + name + "[bob]", 0) == 0) return true;
        return false;
    }));
    EXPECT_TRUE(room->isJoined());

    // Alice leaves: the room confirms.
    EXPECT_TRUE(room->quit());
    // `isJoined` is already false when `quit` returns, before the myLeave report arrives.
    EXPECT_FALSE(room->isJoined());
    EXPECT_TRUE(alice.rooms->log.waitFor("myLeave:" + name));
}

TEST_F(ProsodyRoomsTest, DestroyingARoomTellsItsOccupants) {
    Account alice(*server, "alice", "alice-pw"), bob(*server, "bob", "bob-pw");
    ASSERT_TRUE(alice.login());
    ASSERT_TRUE(bob.login());
    const std::string name = unique("gone");
    auto room = alice.room(name);
    room->joinWithNickName("alice");
    ASSERT_TRUE(alice.rooms->log.waitFor("myJoin:" + name + "[alice][owner]")) << server->logTail();
    auto form = room->configure();  // an instant room: unlock it
    ASSERT_TRUE(form && form->count(XmppChatroomPersistentroom));
    EXPECT_TRUE((*form)[XmppChatroomPersistentroom]->setNumberResult(false));
    auto bobRoom = bob.room(name);
    bobRoom->joinWithNickName("bob");
    ASSERT_TRUE(bob.rooms->log.waitFor("myJoin:" + name + "[bob][none]")) << server->logTail();

    // Bob's destroy line is matched on the room and the reason only; the sender field that follows
    // is not checked.
    EXPECT_TRUE(room->destoryChatRoomWithReason("closing"));
    EXPECT_TRUE(bob.rooms->log.waitFor([&](const std::vector<std::string>& lines) {
        for (const auto& l : lines) if (l.rfind("destroy:" + name + "[closing]", 0) == 0) return true;
        return false;
    })) << server->logTail();
    // A destroyed room leaves Bob's room object no longer joined.
    EXPECT_FALSE(bobRoom->isJoined());
}

}  // namespace
