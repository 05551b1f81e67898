#include "xmpp/engine/XmppIqManager.h"

#include "base/SerialQueue.h"
#include "base/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

using base::XmlElement;
using base::XmlElementPtr;

// The request carries no id of its own; the test at 200 shows that sendIq writes the generated id
// onto this same element.
XmlElementPtr iq(const std::string& type, const std::string& to = {}) {
    auto e = XmlElement::create("iq", "jabber:client");
    e->setAttribute("type", type);
    if (!to.empty()) e->setAttribute("to", to);
    e->addChild("query", "jabber:iq:version");
    return e;
}

// An empty from leaves the attribute off, which the table reads as an answer from the caller's own
// server.
XmlElementPtr answer(const std::string& id, const std::string& from, const std::string& type = "result") {
    auto e = XmlElement::create("iq", "jabber:client");
    e->setAttribute("type", type);
    e->setAttribute("id", id);
    if (!from.empty()) e->setAttribute("from", from);
    return e;
}

// A stream that is not connected: requests are entered but never written.
class XmppIqManagerTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        stream_ = XMPPStream::create(clock_);
        // The "my bare jid" and "my other resource" cases below compare senders against this JID.
        stream_->setMyJID(XMPPJID("alice", "example.com", "phone"));
        manager_ = std::make_unique<XmppIqManager>(stream_, queue_, clock_);
    }

    std::shared_ptr<base::VirtualClock> clock_ = std::make_shared<base::VirtualClock>();
    // The same queue is handed to the manager, so running on it counts as running on the delivery
    // queue in the refusal test.
    base::QueuePtr queue_ = base::SerialQueue::create("xmppRunningQueue");
    XMPPStreamPtr stream_;
    std::unique_ptr<XmppIqManager> manager_;
};

TEST_F(XmppIqManagerTableTest, SynchronousRequestNeedsAnAuthenticatedStream) {
    // On the virtual clock, a wait that started would never end.
    EXPECT_EQ(manager_->syncSendIq(iq("get"), "K1"), nullptr);
    // A null request is refused the same way, without entering anything in the table.
    EXPECT_EQ(manager_->syncSendIq(nullptr, "K2"), nullptr);
    EXPECT_EQ(manager_->pendingCount(), 0u);
}

TEST_F(XmppIqManagerTableTest, SynchronousRequestOnTheDeliveryQueueIsRefused) {
    // Starting from a non-null marker shows that the call really ran and returned null, rather
    // than never assigning.
    XmlElementPtr result = XmlElement::create("marker");
    // sync blocks until the lambda has run on the queue, so result is final on the next line.
    queue_->sync([&] { result = manager_->syncSendIq(iq("get"), "K"); });
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(manager_->pendingCount(), 0u);
}

TEST_F(XmppIqManagerTableTest, AnswerIsMatchedByIdAndExpectedSender) {
    struct Case {
        const char* what;
        std::string to;
        std::string from;
        std::string type;
        bool consumed;
    };
    // The request's "to" decides who may answer. With no "to", the answer may have no from, or
    // come from the domain or my bare JID. A full JID target accepts only that full JID, with user
    // and domain compared without case. A bare JID target accepts any of its resources. My own
    // bare JID also accepts my other resources, the domain, and no from. A "get" with the same id
    // is not an answer.
    const Case cases[] = {
        {"server, no from", "", "", "result", true},
        {"server, from domain", "", "example.com", "result", true},
        {"server, from my bare jid", "", "alice@example.com", "error", true},
        {"server, from someone else", "", "mallory@example.com", "result", false},
        {"server, from my other resource", "", "alice@example.com/laptop", "result", false},
        {"peer, from the peer", "bob@example.com/desk", "bob@example.com/desk", "result", true},
        {"peer, case of user and domain", "bob@example.com/desk", "Bob@Example.COM/desk", "result", true},
        {"peer, another resource", "bob@example.com/desk", "bob@example.com/other", "result", false},
        {"peer, no from", "bob@example.com", "", "result", false},
        {"peer's bare jid, from the peer's resource", "bob@example.com", "bob@example.com/desk", "result", true},
        {"peer's bare jid, from the bare jid", "bob@example.com", "Bob@example.com", "result", true},
        {"peer's bare jid, from another account", "bob@example.com", "carol@example.com/desk", "result", false},
        {"peer's bare jid, from the domain", "bob@example.com", "example.com", "result", false},
        {"my bare jid, from my other resource", "alice@example.com", "alice@example.com/laptop", "result", true},
        {"my bare jid, from the domain", "alice@example.com", "example.com", "result", true},
        {"service, from the service", "conference.example.com", "conference.example.com", "result", true},
        {"my account, no from", "alice@example.com", "", "result", true},
        {"a request with the same id", "", "", "get", false},
    };
    for (const auto& c : cases) {
        auto request = iq("get", c.to);
        manager_->sendIq(request);
        const std::string id = request->attributeValue("id");
        ASSERT_EQ(id.size(), 32u);
        ASSERT_EQ(manager_->pendingCount(), 1u);
        // The reply reuses the id sendIq generated, so only the sender and the type decide the
        // outcome.
        manager_->didReceiveIQ(answer(id, c.from, c.type));
        EXPECT_EQ(manager_->pendingCount(), c.consumed ? 0u : 1u) << c.what;
        // This clears the table so the next case starts from zero entries, which the assert at 201
        // relies on.
        manager_->canncelAll();
    }
}

TEST_F(XmppIqManagerTableTest, UnknownOrMissingIdChangesNothing) {
    auto request = iq("get");
    manager_->sendIq(request);
    // Neither an unknown id nor a missing id removes or changes the single entry.
    manager_->didReceiveIQ(answer("not-ours", ""));
    auto noId = XmlElement::create("iq");
    noId->setAttribute("type", "result");
    manager_->didReceiveIQ(noId);
    EXPECT_EQ(manager_->pendingCount(), 1u);
    manager_->canncelAll();
    EXPECT_EQ(manager_->pendingCount(), 0u);
}

TEST_F(XmppIqManagerTableTest, EveryFireAndForgetRequestGetsItsOwnId) {
    auto a = iq("set");
    auto b = iq("set");
    manager_->sendIq(a);
    manager_->sendIq(b);
    // Two identical elements still get distinct ids and two separate entries.
    EXPECT_NE(a->attributeValue("id"), b->attributeValue("id"));
    EXPECT_EQ(manager_->pendingCount(), 2u);
}

}  // namespace
