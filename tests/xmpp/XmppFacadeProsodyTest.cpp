// Two accounts through a real prosody with the service's module: messages,
// receipts, read marks, typing, revoke, the remote key and vCards.
#include "xmpp/facade/XmppImManager.h"
#include "xmpp/engine/XmppStack.h"

#include "support/ProsodyServer.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using base::Value;

// One account's facade plus a record of every event it raised. The fixture builds one per account,
// so the two accounts share only the server.
struct Client {
    // Each client gets its own facade, and with it its own engine and settings.
    std::shared_ptr<XmppImManager> facade = XmppImManager::create();
    // Event number and payload pairs, kept in arrival order. waitFor erases what it returns, so
    // two waits for the same number get two different events.
    std::vector<std::pair<int32_t, Value>> events;

    explicit Client(const ProsodyServer& server) {
        // A single owner object for all 41 registrations below.
        auto target = std::make_shared<int>(0);
        // The lambda captures its own number e, so each record says which of the events 200 to 240
        // fired.
        for (int32_t e = 200; e <= 240; ++e) {
            facade->addTarget(target,
                              {"record:", [this, e](const XmppEventPayload& p) { events.push_back({e, p.value}); }},
                              e);
        }
        // These are only stored in the facade here. They reach the engine when the login starts.
        facade->setHostName("127.0.0.1");
        facade->setPort(server.port());
        facade->setDomain(server.domain());
        facade->setAppVersion("1.0");
        facade->setPlatform("IOS");
        facade->setLoginType(1);
        // The test server's CA file, so the TLS connection to the local prosody can be verified.
        facade->xmppStack()->innerStream()->setTrustedCAFile(server.caFile());
    }
    ~Client() {
        // Draining right after logout runs any delivery still queued while this object, which the
        // handlers capture, is still alive.
        facade->quitLogin();
        base::MainQueue::shared()->drain();
    }

    // The first payload of the event, waiting for it on the main queue.
    std::optional<Value> waitFor(int32_t event, double seconds = 20) {
        // Runs the main queue until the predicate holds or the seconds run out. The scan takes the
        // oldest matching entry and leaves the rest. A timeout returns nullopt.
        std::optional<Value> found;
        base::MainQueue::shared()->runUntil(
            [&] {
                for (auto it = events.begin(); it != events.end(); ++it) {
                    if (it->first == event) {
                        found = it->second;
                        // Returning right after erase means the invalidated iterator is never used
                        // again.
                        events.erase(it);
                        return true;
                    }
                }
                return false;
            },
            seconds);
        return found;
    }
};

// Starts prosody with the service's module and vcard, and adds alice and bob. It then logs both in
// and waits until each has its key event 235 and its login event 200.
class FacadeProsody : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ProsodyServer::isAvailable()) GTEST_SKIP() << "prosody not installed";
        // Deliveries left over from earlier tests run now, before these clients register their
        // handlers.
        base::MainQueue::shared()->drain();
        ProsodyServer::Options options;
        options.extraModules = {"zarvo_service", "vcard"};
        options.pluginPaths = {ZARVO_SOURCE_DIR "/tools/service/prosody"};
        // Only alice has a configured key. Bob's is whatever the module gives, so tests only check
        // that it is not empty.
        options.extraGlobalConfig = "zarvo_remote_keys = { alice = \"K-alice\" }\n";
        server_ = std::make_unique<ProsodyServer>(options);
        ASSERT_TRUE(server_->addUser("alice", "pa-ss")) << server_->error();
        ASSERT_TRUE(server_->addUser("bob", "pb-ss")) << server_->error();
        ASSERT_TRUE(server_->start()) << server_->error() << server_->logTail();
        a_ = std::make_unique<Client>(*server_);
        b_ = std::make_unique<Client>(*server_);
        // Both logins are started before any wait, so they run side by side.
        a_->facade->loginwithName(std::string("alice"), std::string("pa-ss"));
        b_->facade->loginwithName(std::string("bob"), std::string("pb-ss"));
        keyA_ = a_->waitFor(235);
        keyB_ = b_->waitFor(235);
        ASSERT_TRUE(keyA_ && keyB_) << server_->logTail();
        // Online: the login is reported from another queue, in no set order
        // with the key.
        ASSERT_TRUE(a_->waitFor(200) && b_->waitFor(200));
    }
    void TearDown() override {
        // The clients log out while the server still runs. The server is stopped after them.
        a_.reset();
        b_.reset();
        server_.reset();
        base::MainQueue::shared()->drain();
    }

    std::unique_ptr<ProsodyServer> server_;
    std::unique_ptr<Client> a_, b_;
    std::optional<Value> keyA_, keyB_;
};

// Alice gets the configured key. SystemTime is the server's clock in seconds, here required to be
// within five minutes of the local clock.
TEST_F(FacadeProsody, TheServicePresenceRaisesTheRemoteKey) {
    EXPECT_EQ((*keyA_)["RemoteKey"], "K-alice");
    EXPECT_FALSE((*keyB_)["RemoteKey"].get<std::string>().empty());
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    EXPECT_LT(std::llabs((*keyA_)["SystemTime"].get<int64_t>() - now), 300);
    EXPECT_TRUE(a_->facade->isLogin());
}

TEST_F(FacadeProsody, MessageReceiptReadMarkTypingAndRevokeReachThePeer) {
    std::vector<Value> receipts;
    auto& center = base::NotificationCenter::defaultCenter();
    // The observer captures the local receipts vector by reference, so the token is removed at the
    // end of the test.
    auto token = center.addObserver("kXmppStreamDidSendMessage",
                                    [&](const base::Notification& n) { receipts.push_back(n.object); });

    // A control character is filtered out of the text; the body attributes
    // travel unchanged.
    ASSERT_TRUE(a_->facade->sendMessageWithInfo("hello <b> & \x01you", R"({"font":"big"})", "bob@localhost",
                                                "MSG1", 1, ""));
    // Bob receives the chat text as event 212.
    auto message = b_->waitFor(212);
    ASSERT_TRUE(message) << server_->logTail();
    // In the chat event, fromId is the bare user name with the domain apart. Direction 1 marks a
    // received message, and the extend info arrives as a string.
    Value expected = Value::parse(R"({"fromId":"alice","domain":"localhost","msg":"hello <b> & you",
        "stamp":0,"direction":1,"msgId":"MSG1","payformType":0,"msgType":1,"extendInfo":"{\"font\":\"big\"}",
        "autoReply":"false","chatId":""})");
    // The stamp depends on when the server delivered, so it is taken from the event itself.
    expected["stamp"] = (*message)["stamp"];
    EXPECT_EQ(*message, expected);
    // The receipt is a notification, not an event, so the wait is on the local vector.
    base::MainQueue::shared()->runUntil([&] { return !receipts.empty(); }, 20);
    ASSERT_FALSE(receipts.empty());
    EXPECT_EQ(receipts.front(), Value::parse(R"({"messageId":"MSG1"})"));

    ASSERT_TRUE(a_->facade->sendReadStateWithMessagesIdArray(R"([{"id":"MSG1"}])", "bob@localhost"));
    auto read = b_->waitFor(210);
    ASSERT_TRUE(read);
    // readType is a string. fromId here is the whole bare JID, unlike in the chat event.
    EXPECT_EQ((*read)["readType"], "1");
    EXPECT_EQ((*read)["jid"], "bob@localhost");
    EXPECT_EQ((*read)["infoStr"], R"([{"id":"MSG1"}])");
    EXPECT_EQ((*read)["fromId"], "alice@localhost");

    a_->facade->sendTypingToUserId("bob@localhost");
    auto typing = b_->waitFor(206);
    ASSERT_TRUE(typing);
    EXPECT_EQ(*typing, Value::parse(R"({"fromId":"alice@localhost"})"));

    const std::string revoke = R"({"fromId":"alice@localhost","messageId":"MSG1","message":"hello"})";
    // The message field carries the whole revoke JSON as a string, while messageId comes from the
    // first argument.
    EXPECT_TRUE(a_->facade->revokeMessageId("MSG1", revoke, "bob@localhost"));
    auto revoked = b_->waitFor(207);
    ASSERT_TRUE(revoked);
    EXPECT_EQ(*revoked, (Value{{"fromId", "alice@localhost"}, {"messageId", "MSG1"}, {"message", revoke}}));

    // Read marks go to my own account and come back to my own sessions.
    auto own = a_->waitFor(210);
    // This is alice's copy of the MSG1 read mark sent above, left in her record until now.
    ASSERT_TRUE(own);
    EXPECT_EQ((*own)["readType"], "1");
    // A clear-all mark: its time argument comes back as infoStr {"T":...} with readType "0".
    ASSERT_TRUE(a_->facade->sendClearAllMsgStateByReadMarkT(1700000000000));
    auto mine = a_->waitFor(210);
    ASSERT_TRUE(mine);
    EXPECT_EQ((*mine)["infoStr"], R"({"T":1700000000000})");
    EXPECT_EQ((*mine)["readType"], "0");
    EXPECT_EQ((*mine)["fromId"], "alice@localhost");
    center.removeObserver(token);
}

TEST_F(FacadeProsody, VCardsRoundTripThroughTheServer) {
    // A new account has no vCard: the server answers with an error.
    auto none = a_->facade->myVcard();
    EXPECT_FALSE(none);
    // Six bytes with an embedded NUL, built with an explicit length so the NUL is kept. The round
    // trip must return exactly these bytes.
    const std::string photo("\x89PNG\x00\x01", 6);
    // none, the empty result above, is passed back as the current vCard.
    EXPECT_TRUE(a_->facade->updateMyVCardInfoWithPhotoWithName(none, photo, "Alice A."));
    auto mine = a_->facade->myVcard();
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->photoData, std::optional<std::string>(photo));
    // Bob fetches alice's vCard through his own session and the server.
    auto seen = b_->facade->vcardWithJid("alice@localhost");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->photoData, std::optional<std::string>(photo));
    ASSERT_TRUE(seen->vcard);
    EXPECT_EQ(seen->vcard->childText("name"), "Alice A.");
    // The photo comes back only as photoData, not as a PHOTO child of the element.
    EXPECT_FALSE(seen->vcard->child("PHOTO"));
    // The roster of a new account is empty: nothing, not an empty table.
    EXPECT_FALSE(a_->facade->rosterList());
}

}  // namespace
