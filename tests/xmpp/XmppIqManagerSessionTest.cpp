#include "ScriptedSessionFixture.h"

#include <future>

namespace {

class XmppIqManagerSessionTest : public ScriptedSessionFixture {
protected:
    void SetUp() override {
        ScriptedSessionFixture::SetUp();
        login();
        // The login's own offline-message request, answered, leaves the
        // table empty for the requests of each test.
        base::XmlElementPtr offline;
        while (!offline) {
            auto iq = next("iq");
            ASSERT_TRUE(iq) << peer_.lastError();
            if (iq->child("query", "http://jabber.org/protocol/disco#info")) offline = iq;
        }
        peer_.send("<iq type='result' id='" + offline->attributeValue("id") + "' from='localhost'/>");
        ASSERT_TRUE(EventLog::eventually([&] { return stack_->iqmanager()->pendingCount() == 0; }));
    }

    // Runs a synchronous request on another thread.
    std::future<base::XmlElementPtr> request(const std::string& to = {}) {
        auto iq = base::XmlElement::create("iq", "jabber:client");
        const std::string id = XMPPStream::generateUUID();
        iq->setAttribute("type", "get");
        iq->setAttribute("id", id);
        if (!to.empty()) iq->setAttribute("to", to);
        iq->addChild("query", "jabber:iq:version");
        auto* manager = stack_->iqmanager();
        return std::async(std::launch::async, [manager, iq, id] { return manager->syncSendIq(iq, id); });
    }

    // The peer's view of the next request of ours (the query above).
    base::XmlElementPtr nextRequest() {
        for (auto iq = next("iq"); iq; iq = next("iq")) {
            if (iq->child("query", "jabber:iq:version")) return iq;
        }
        return nullptr;
    }

    // The caller's result; a caller still blocked after a while is cancelled
    // (and the test fails) so that a broken run cannot hang.
    base::XmlElementPtr result(std::future<base::XmlElementPtr>& f) {
        if (f.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "request still waiting";
            stack_->iqmanager()->canncelAll();
        }
        return f.get();
    }

    void answer(const base::XmlElementPtr& request, const std::string& type, const std::string& from = {}) {
        std::string text = "<iq type='" + type + "' id='" + request->attributeValue("id") + "'";
        if (!from.empty()) text += " from='" + from + "'";
        peer_.send(text + "><query xmlns='jabber:iq:version'><name>scripted</name></query></iq>");
    }
};

TEST_F(XmppIqManagerSessionTest, AnswersComeBackToTheirCallers) {
    auto first = request();
    auto second = request("localhost");
    auto a = nextRequest();
    auto b = nextRequest();
    ASSERT_TRUE(a && b);
    if (a->hasAttribute("to")) std::swap(a, b);  // a: the first request, b: the second
    // Answered in the other order; the second one as an error.
    answer(b, "error", "localhost");
    answer(a, "result");
    auto answerA = result(first);
    auto answerB = result(second);
    ASSERT_TRUE(answerA && answerB);
    EXPECT_EQ(answerA->attributeValue("id"), a->attributeValue("id"));
    EXPECT_EQ(answerA->attributeValue("type"), "result");
    EXPECT_EQ(answerB->attributeValue("id"), b->attributeValue("id"));
    EXPECT_EQ(answerB->attributeValue("type"), "error");
    EXPECT_EQ(stack_->iqmanager()->pendingCount(), 0u);
}

TEST_F(XmppIqManagerSessionTest, TimedOutRequestLeavesNothingBehind) {
    auto pending = request();
    auto sent = nextRequest();
    ASSERT_TRUE(sent);
    // From someone else: not the answer.
    answer(sent, "result", "mallory@localhost");
    settle();
    ASSERT_EQ(pending.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    // 40 s of virtual time once the caller waits for the answer.
    for (int i = 0; i < 100 && pending.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready; ++i)
        clock_->advance(40);
    EXPECT_EQ(result(pending), nullptr);
    EXPECT_EQ(stack_->iqmanager()->pendingCount(), 0u);
    // The late answer finds nothing.
    answer(sent, "result");
    settle();
    EXPECT_EQ(stack_->iqmanager()->pendingCount(), 0u);
}

TEST_F(XmppIqManagerSessionTest, LogoutCancelsWaitingRequests) {
    auto pending = request();
    ASSERT_TRUE(nextRequest());
    stack_->logout();
    EXPECT_EQ(result(pending), nullptr);  // at once, on the virtual clock
    EXPECT_EQ(stack_->iqmanager()->pendingCount(), 0u);
}

}  // namespace
