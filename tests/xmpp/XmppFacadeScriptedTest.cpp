// The facade and the engine against a scripted server: the service's IQs
// and presences that no stock server speaks, from request on the wire to
// the value or event that comes out.
#include "ScriptedSessionFixture.h"

#include "xmpp/facade/XmppImManager.h"

#include "base/MainQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

namespace {

using base::Value;
using base::XmlElementPtr;

// SetUp runs a full login against the scripted peer. Each test then drives IQs, presences and
// messages by hand. Events 200 to 240 are recorded in events_, and every answered IQ is kept in
// requests_.
class FacadeScripted : public ScriptedSessionFixture {
protected:
    void SetUp() override {
        // Clears deliveries left by earlier tests before this fixture's handlers exist.
        base::MainQueue::shared()->drain();
        ScriptedSessionFixture::SetUp();
        // The facade wraps the fixture's stack and becomes its delegate, so the engine's reports
        // reach it.
        facade_ = XmppImManager::create(stack_);
        stack_->setDelegate(std::static_pointer_cast<XmppStackDelegate>(facade_));
        auto target = std::make_shared<int>(0);
        // One recording handler per event number; each lambda captures its own number.
        for (int32_t e = 200; e <= 240; ++e) {
            facade_->addTarget(target,
                               {"record:", [this, e](const XmppEventPayload& p) { events_.push_back({e, p.value}); }},
                               e);
        }
        // The login is played step by step. The features offer PLAIN, the client's auth is read
        // and success is sent. The resource is then bound, and the client's first presence must
        // follow.
        connect();
        ASSERT_TRUE(peer_.openStream(ScriptedXmppPeer::mechanisms({"PLAIN"})));
        ASSERT_TRUE(next("auth"));
        peer_.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
        // The peer binds the JID the stack already holds. lastError explains a step that failed.
        ASSERT_TRUE(peer_.completeBinding(stack_->innerStream()->myJID().full())) << peer_.lastError();
        ASSERT_TRUE(next("presence"));
        // The login is reported once, as event 200.
        ASSERT_TRUE(base::MainQueue::shared()->runUntil([&] { return !events_.empty(); }, 20));
        EXPECT_TRUE(facade_->isLogin());
        // Exactly one event is expected; clearing it lets each test start with an empty record.
        ASSERT_EQ(events_.size(), 1u);
        EXPECT_EQ(events_[0].first, 200);
        events_.clear();
    }
    void TearDown() override {
        // The base fixture goes first, and the drain then runs any delivery still pending.
        ScriptedSessionFixture::TearDown();
        base::MainQueue::shared()->drain();
    }

    // The next IQ whose first child has this name; others, and the requests
    // of the login itself, are left aside.
    XmlElementPtr nextIq(const std::string& childName) {
        // Each IQ read is consumed. One with a different first child is dropped, so a later wait
        // for it would not find it. When next yields nothing, the result is nullptr.
        for (;;) {
            auto iq = next("iq");
            if (!iq) return nullptr;
            if (isLoginRequest(iq)) continue;
            if (!iq->children().empty() && iq->children().front()->name() == childName) return iq;
        }
    }

    // Runs a blocking request on another thread and answers its IQ.
    template <class Call>
    auto ask(Call call, const std::string& childName,
             const std::function<std::string(const XmlElementPtr&)>& answer) {
        // The request blocks until it is answered, so it runs on another thread while this one
        // reads its IQ and replies. future.get returns the facade's result.
        auto future = std::async(std::launch::async, call);
        auto iq = nextIq(childName);
        EXPECT_TRUE(iq) << "no " << childName << " request";
        if (iq) {
            // Kept so tests can inspect how the last request was addressed and what it carried.
            requests_.push_back(iq);
            peer_.send(answer(iq));
        }
        return future.get();
    }

    static std::function<std::string(const XmlElementPtr&)> reply(const std::string& type,
                                                                  const std::string& inner) {
        // The reply echoes the request's id, which ties it to the waiting call. For id abc,
        // reply("result", "") gives <iq type='result' id='abc'></iq>.
        return [type, inner](const XmlElementPtr& iq) {
            return "<iq type='" + type + "' id='" + iq->attributeValue("id") + "'>" + inner + "</iq>";
        };
    }

    // What the handlers received once the given event arrived.
    std::vector<std::pair<int32_t, Value>> until(int32_t event) {
        // Runs the main queue for up to 20 seconds until the event is present. It then hands back
        // and clears everything recorded, so callers can check that nothing else was raised.
        base::MainQueue::shared()->runUntil(
            [&] {
                for (auto& e : events_) if (e.first == event) return true;
                return false;
            },
            20);
        auto out = events_;
        events_.clear();
        return out;
    }

    std::shared_ptr<XmppImManager> facade_;
    std::vector<std::pair<int32_t, Value>> events_;
    std::vector<XmlElementPtr> requests_;
};

TEST_F(FacadeScripted, RemoteKeyAndFriendQueries) {
    // The key is read from the value attribute of the key child.
    EXPECT_EQ(ask([&] { return facade_->getRemoteLoginKey(); }, "key",
                  reply("result", "<key xmlns='urn:xmpp:key' value='K42'/>")),
              std::optional<std::string>("K42"));

    // A friend list, an empty one and a failed request are three answers.
    EXPECT_EQ(ask([&] { return facade_->getFriendsJsonWithVersion(3); }, "get_user_friends",
                  reply("result", R"(<get_user_friends xmlns='jabber:x:get_friend' friends='[{"jid":"bob"}]'/>)")),
              std::optional<std::string>(R"([{"jid":"bob"}])"));
    // An empty list comes back as "[]", not nullopt. Only the error answer below gives nullopt.
    EXPECT_EQ(ask([&] { return facade_->getFriendsJsonWithVersion(0); }, "get_user_friends",
                  reply("result", "<get_user_friends xmlns='jabber:x:get_friend' friends='[]'/>")),
              std::optional<std::string>("[]"));
    EXPECT_EQ(ask([&] { return facade_->getFriendsJsonWithVersion(0); }, "get_user_friends",
                  reply("error", "<error type='cancel'/>")),
              std::nullopt);

    // The answers carry the address of the peer that was asked as from. Mode 0 comes back as 0,
    // and the error answer comes back as nullopt.
    EXPECT_EQ(ask([&] { return facade_->getReceiveMsgLimitWithXmppId("bob@localhost"); }, "recv_msg_limit",
                  [](const XmlElementPtr& iq) {
                      return "<iq type='result' from='bob@localhost' id='" + iq->attributeValue("id") +
                             "'><get_recv_msg_limit xmlns='jabber:x:recv_msg_limit' mode='0'/></iq>";
                  }),
              std::optional<int32_t>(0));
    EXPECT_EQ(ask([&] { return facade_->getReceiveMsgLimitWithXmppId("bob@localhost"); }, "recv_msg_limit",
                  [](const XmlElementPtr& iq) {
                      return "<iq type='error' from='bob@localhost' id='" + iq->attributeValue("id") + "'/>";
                  }),
              std::nullopt);
    // The request goes to the full JID, while its child's jid attribute holds only the user part.
    EXPECT_EQ(requests_.back()->attributeValue("to"), "bob@localhost");
    EXPECT_EQ(requests_.back()->children().front()->attributeValue("jid"), "bob");

    // True comes from result='success'. The mode argument 2 is passed through as the child's mode
    // attribute.
    EXPECT_TRUE(ask([&] { return facade_->deleteFriendWithXmppId("bob@localhost", 2); }, "delete_friend",
                    reply("result", "<delete_friend xmlns='jabber:x:delete_friend' result='success'/>")));
    EXPECT_EQ(requests_.back()->children().front()->attributeValue("mode"), "2");

    // The answer's mode and question become a Value, with mode as a number.
    auto mode = ask([&] { return facade_->getVerifyFreindModeWithXmppId("bob@localhost"); },
                    "get_verify_friend_mode",
                    [](const XmlElementPtr& iq) {
                        return "<iq type='result' from='bob@localhost' id='" + iq->attributeValue("id") +
                               "'><get_verify_friend_mode xmlns='jabber:iq:verify_friend_mode' mode='2' "
                               "question='color?'/></iq>";
                    });
    EXPECT_EQ(mode, std::optional<Value>(Value::parse(R"({"mode":2,"question":"color?"})")));
    // The request names the logged-in account, alice, as sender.
    EXPECT_EQ(requests_.back()->attributeValue("from"), "alice@localhost");
}

TEST_F(FacadeScripted, PushSwitches) {
    // status='True' in the subscribe child reads as true.
    EXPECT_TRUE(ask([&] { return facade_->groupPushState("r1@conference.localhost"); }, "query",
                    [](const XmlElementPtr& iq) {
                        return "<iq type='result' from='r1@conference.localhost' id='" + iq->attributeValue("id") +
                               "'><query xmlns='http://jabber.org/protocol/muc#muc_user_subscribe'>"
                               "<subscribe status='True'/></query></iq>";
                    }));
    EXPECT_FALSE(ask([&] { return facade_->updateGroupPushState("r1@conference.localhost", false); }, "query",
                     [](const XmlElementPtr& iq) {
                         return "<iq type='error' from='r1@conference.localhost' id='" + iq->attributeValue("id") + "'/>";
                     }));
    // Turning the push state off is sent as action delete. The error answer made the call above
    // return false.
    EXPECT_EQ(requests_.back()->child("query")->child("subscribe")->attributeValue("action"), "delete");
    // An empty result answer is enough for true.
    EXPECT_TRUE(ask([&] { return facade_->updatesinglePushVoiceState("bob@localhost", false); },
                    "cancel_mac_push_notice", reply("result", "")));
}

TEST_F(FacadeScripted, ServicePresencesAndMessagesBecomeEvents) {
    // Each case is one stanza from the peer, the one event it must raise and that event's payload.
    // A null payload means only the direction is checked.
    struct Case {
        const char* name;
        const char* stanza;
        int32_t event;
        const char* payload;
    } cases[] = {
        {"remote key", "<presence xmlns='config:xmpp:time_key' key_value='K7' time_value='1700000001'/>", 235,
         R"({"RemoteKey":"K7","SystemTime":1700000001})"},
        {"friend request outcome",
         "<presence xmlns='jabber:x:verify_friend' from='bob@localhost/x' to='alice@localhost' direction='2' "
         "result='refuse' reason='no'/>",
         237, R"({"from":"bob@localhost","to":"alice@localhost","direction":2,"result":"refuse","reason":"no"})"},
        {"friend request to confirm",
         "<presence xmlns='jabber:x:verify_friend' type='verify_friend' method='manual_authentication_confirm' "
         "from='bob@localhost' body='hi'/>",
         238, R"({"from":"bob@localhost","body":"hi"})"},
        {"hand-over",
         "<message xmlns='jabber:client' type='Transfer' from='carol@localhost/w' chatid='0'>"
         "<body msgType='1001' maType='2' id='T1'>{}</body></message>",
         239, R"({"MsgType":1001,"MsgId":"T1","Json":"{}","From":"carol@localhost"})"},
        {"carbon copy", "<message type='chat' from='bob@localhost/p' carbon_message='true'><body msgType='1' id='C1'>mine</body></message>",
         212, nullptr},
        {"headline with a delay stamp",
         "<message type='headline' from='localhost'><body id='H1'>notice</body>"
         "<delay xmlns='urn:xmpp:delay' stamp='2015-03-01T08:09:10Z'/></message>",
         205, R"({"msg":"notice","stamp":1425197350.0,"msgId":"H1"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // until returns everything recorded since its last call, so the size check proves this
        // stanza raised only its own event.
        ASSERT_TRUE(peer_.send(c.stanza));
        auto out = until(c.event);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].first, c.event);
        if (c.payload) {
            EXPECT_EQ(out[0].second, Value::parse(c.payload)) << out[0].second.dump();
        } else {
            // A carbon copy arrives with direction 2, against 1 for a received message.
            EXPECT_EQ(out[0].second["direction"], 2u);
        }
    }
    // The same key from a peer is refused: the next event is the marker.
    peer_.send("<presence xmlns='config:xmpp:time_key' from='mallory@localhost/r' key_value='EVIL' time_value='1'/>");
    // The typing message is sent after the key presence as a marker. A single event 206 shows the
    // refused key raised nothing.
    peer_.send("<message type='typing' from='bob@localhost/p'/>");
    auto out = until(206);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].first, 206);
}

TEST_F(FacadeScripted, LiveLocationWritesOneStanzaPerParticipant) {
    // Three participants; the loop below expects one message each, in the order given.
    const std::vector<std::string> people = {"bob@localhost", "carol@localhost", "dan@localhost"};
    EXPECT_TRUE(facade_->sendMyLocationToUsers(people, "{\"lat\":1}", "S1", 2));
    for (const auto& to : people) {
        auto m = next("message");
        ASSERT_TRUE(m);
        EXPECT_EQ(m->attributeValue("type"), "sharelocation");
        EXPECT_EQ(m->attributeValue("to"), to);
        EXPECT_EQ(m->child("body")->attributeValue("shareId"), "S1");
        // The location JSON travels as the body text, and the share id as a body attribute.
        EXPECT_EQ(m->child("body")->text(), "{\"lat\":1}");
    }
    // An empty participant list is refused with false.
    EXPECT_FALSE(facade_->joinShareLocationToUsers({}, "S1", 1));
}

TEST_F(FacadeScripted, WaitingSendsAreRefusedOnTheEnginesQueue) {
    // Both results start as the opposite of what is expected, so the checks show the calls ran and
    // refused.
    bool sent = true;
    std::optional<std::string> key = "x";
    // The calls run inside a task on the engine's own queue. There the waiting calls return their
    // failure values at once.
    stack_->getXmppQueue()->sync([&] {
        sent = facade_->sendMessageWithInfo("hi", "", "bob@localhost", "M9", 1, "");
        key = facade_->getRemoteLoginKey();
    });
    EXPECT_FALSE(sent);
    EXPECT_FALSE(key);
}

// Without a connection the waiting sends answer NO at once, the others YES,
// and every request its failure value.
TEST(XmppFacadeOffline, FailureValuesWithoutConnection) {
    // A new facade that never logged in.
    auto facade = XmppImManager::create();
    EXPECT_FALSE(facade->sendMessageWithInfo("hi", "", "bob@localhost", "M1", 1, ""));
    EXPECT_FALSE(facade->sendClearAllMsgStateByReadMarkT(5));
    // Revoke and reply do not wait, so they report success without a connection.
    EXPECT_TRUE(facade->revokeMessageId("M1", "{}", "bob@localhost"));
    EXPECT_TRUE(facade->sendReplyMessageId("M0", "", "M2", "re", "r1@conference.localhost"));
    // Every request that needs an answer gives its empty or false value.
    EXPECT_FALSE(facade->getRemoteLoginKey());
    EXPECT_FALSE(facade->getFriendsJsonWithVersion(0));
    EXPECT_FALSE(facade->getReceiveMsgLimitWithXmppId("bob@localhost"));
    EXPECT_FALSE(facade->setReceiveMsgLimitWithMode(1));
    EXPECT_FALSE(facade->groupPushState("r1@conference.localhost"));
    EXPECT_FALSE(facade->vcardWithJid("bob@localhost"));
    EXPECT_FALSE(facade->beginChatWithStrId("s", "p", "ip", "l", "t", ""));
}

}  // namespace
