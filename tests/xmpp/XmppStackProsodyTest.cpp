/*
 * Runs end-to-end checks against a real Prosody server with two accounts, skipping every test when
 * the server is not installed. Each Session holds a stack, a recording delegate and a ChatLog
 * registered on the stack's stream. All stacks share one virtual clock, so advancing it drives
 * their ping and reconnect timers together. login configures a stack and waits for loginComplate,
 * and chat sends with a receipt and waits for the body to reach the other side. TearDown
 * unregisters each ChatLog and disconnects before dropping the stack.
 */
#include "xmpp/engine/XmppStack.h"

#include "EventLog.h"
#include "RecordingStackDelegate.h"
#include "support/ProsodyServer.h"

#include "base/VirtualClock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Chat bodies that reach a session.
class ChatLog : public XMPPStreamDelegate {
public:
    EventLog log;
    void xmppStreamDidReceiveMessage(XMPPStream&, const base::XmlElementPtr& message) override {
        // Only chat-type messages are logged, by body text, so chat() can wait for the exact text
        // sent.
        if (message->attributeValue("type") == "chat") log.add(message->childText("body"));
    }
};

size_t count(const EventLog& log, const std::string& line) { return log.count(line); }

class XmppStackProsodyTest : public ::testing::Test {
protected:
    struct Session {
        std::shared_ptr<XmppStack> stack;
        std::shared_ptr<RecordingStackDelegate> delegate = std::make_shared<RecordingStackDelegate>();
        // Registered by raw pointer, so it must stay in place and be removed before the stack
        // goes.
        ChatLog chats;
    };

    void SetUp() override {
        // Skipping here leaves both stacks null, which TearDown passes over.
        if (!ProsodyServer::isAvailable()) GTEST_SKIP() << "prosody not installed";
        ASSERT_TRUE(server_.addUser("alice", "alice-pw")) << server_.error();
        ASSERT_TRUE(server_.addUser("bob", "bob-pw")) << server_.error();
        ASSERT_TRUE(server_.start()) << server_.error() << server_.logTail();
    }

    void TearDown() override {
        for (auto* s : {&alice_, &bob_}) {
            // A session the test never logged in, such as bob in single-account tests, has no
            // stack.
            if (!s->stack) continue;
            s->stack->innerStream()->removeDelegate(&s->chats);
            s->stack->innerStream()->disconnect();
            s->stack.reset();
        }
    }

    void login(Session& s, const std::string& user, const std::string& password) {
        s.stack = XmppStack::create(clock_);
        s.stack->setHostName("127.0.0.1");
        s.stack->setPort(server_.port());
        s.stack->setDomain(server_.domain());
        s.stack->setAppVersion("1.0");
        s.stack->setPlatform("IOS");
        s.stack->setLoginType(1);
        s.stack->setUserId(user);
        s.stack->setPassword(password);
        s.stack->setDelegate(s.delegate);
        // The stack is given the server's CA file for the TLS handshake that the first test checks
        // with isSecure.
        s.stack->innerStream()->setTrustedCAFile(server_.caFile());
        // ChatLog callbacks run on the stack's queue.
        s.stack->innerStream()->addDelegate(&s.chats, s.stack->getXmppQueue());
        ASSERT_TRUE(s.stack->connectWithTimeout(10, nullptr));
        ASSERT_TRUE(s.delegate->log.waitFor("loginComplate")) << server_.logTail();
        // Draining the queue lets queued work from the login finish before the test goes on.
        s.stack->getXmppQueue()->sync([] {});
    }

    // A chat message to the other session (addressed to its connection).
    bool chat(Session& from, Session& to, const std::string& text) {
        auto message = base::XmlElement::create("message", "jabber:client");
        message->setAttribute("type", "chat");
        // The full JID addresses the other session's own connection.
        message->setAttribute("to", to.stack->innerStream()->myJID().full());
        message->addChild("body")->setText(text);
        auto receipt = from.stack->innerStream()->sendElementWithReceipt(message);
        // True only when the sender's receipt arrives within the wait and the recipient has logged
        // the text.
        return receipt->wait(10, clock_) && to.chats.log.waitFor(text);
    }

    ProsodyServer server_;
    std::shared_ptr<base::VirtualClock> clock_ = std::make_shared<base::VirtualClock>();
    Session alice_;
    Session bob_;
};

TEST_F(XmppStackProsodyTest, TwoAccountsLogInOverTlsAndChat) {
    login(alice_, "alice", "alice-pw");
    login(bob_, "bob", "bob-pw");
    EXPECT_TRUE(alice_.stack->innerStream()->isSecure());
    EXPECT_EQ(alice_.stack->innerStream()->myJID().bare(), "alice@localhost");
    EXPECT_TRUE(chat(alice_, bob_, "hello bob"));
    EXPECT_TRUE(chat(bob_, alice_, "hello alice"));
}

TEST_F(XmppStackProsodyTest, WrongPasswordIsReportedAsLoginFailure) {
    alice_.stack = XmppStack::create(clock_);
    auto& stack = alice_.stack;
    stack->setHostName("127.0.0.1");
    stack->setPort(server_.port());
    stack->setDomain(server_.domain());
    stack->setLoginType(1);
    stack->setUserId("alice");
    stack->setPassword("wrong");
    stack->setDelegate(alice_.delegate);
    stack->innerStream()->setTrustedCAFile(server_.caFile());
    ASSERT_TRUE(stack->connectWithTimeout(10, nullptr));
    EXPECT_TRUE(alice_.delegate->log.waitFor([](const auto& l) {
        // Failure lines carry details after the bracket, so only the prefix is matched.
        return std::any_of(l.begin(), l.end(), [](const std::string& s) { return s.rfind("loginFaild[", 0) == 0; });
    }));
}

// Signing out and straight back in (another account, or the same): the new
// login waits for the old stream's close instead of failing on it.
TEST_F(XmppStackProsodyTest, ALoginRightAfterALogoutSignsInAgain) {
    login(alice_, "alice", "alice-pw");
    auto& stack = alice_.stack;
    auto& log = alice_.delegate->log;
    // Same stack, no wait: the new connect has to outlast the old stream's close.
    stack->logout();
    stack->setUserId("bob");
    stack->setPassword("bob-pw");
    ASSERT_TRUE(stack->connectWithTimeout(10, nullptr));
    // Two loginComplate lines: alice's first login and bob's.
    ASSERT_TRUE(log.waitFor([](const auto& lines) {
        return std::count(lines.begin(), lines.end(), "loginComplate") == 2;
    })) << server_.logTail();
    EXPECT_EQ(stack->innerStream()->myJID().bare(), "bob@localhost");
    const auto lines = log.lines();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("loginFaild[", 0) == 0; }));
}

TEST_F(XmppStackProsodyTest, PingIsAnsweredByTheServer) {
    login(alice_, "alice", "alice-pw");
    // 180 s of virtual silence makes the stack send its ping.
    clock_->advance(180);
    alice_.stack->getXmppQueue()->sync([] {});
    // The server's reply clears the outstanding mark well before the 10 s.
    EXPECT_TRUE(EventLog::eventually([&] { return !alice_.stack->autoPing()->isPingOutstanding(); }));
    EXPECT_TRUE(alice_.stack->innerStream()->isAuthenticated());
}

TEST_F(XmppStackProsodyTest, ServerRestartIsFollowedByReconnect) {
    login(alice_, "alice", "alice-pw");
    login(bob_, "bob", "bob-pw");
    ASSERT_TRUE(server_.restart()) << server_.error() << server_.logTail();
    ASSERT_TRUE(alice_.delegate->log.waitFor("onDisconnect"));
    ASSERT_TRUE(bob_.delegate->log.waitFor("onDisconnect"));
    // Drain both queues so the disconnects are handled before the clock moves.
    for (auto* s : {&alice_, &bob_}) s->stack->getXmppQueue()->sync([] {});

    // The reconnect module tries after 2 s, then every 20 s.
    auto bothBack = [&] {
        return count(alice_.delegate->log, "loginComplate") == 2 && count(bob_.delegate->log, "loginComplate") == 2;
    };
    // After the first 2 s, up to five further 20 s steps are tried, each followed by a wait of up
    // to 5 for both sessions to sign in again.
    clock_->advance(2);
    for (int i = 0; i < 5 && !EventLog::eventually(bothBack, 5); ++i) {
        clock_->advance(20);
    }
    ASSERT_TRUE(bothBack()) << server_.logTail();
    // A chat between the new sessions shows both are routable again.
    EXPECT_TRUE(chat(alice_, bob_, "after the restart"));
}

}  // namespace
