// The engine's chat-user table and the older one-to-one report.
#include "xmpp/peers/XmppContact.h"
#include "xmpp/facade/XmppIncomingDispatcher.h"
#include "xmpp/engine/XmppStack.h"
#include "xmpp/engine/XmppStackMessageDelegate.h"

#include "base/VirtualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Answers only the older seven-argument form.
class OlderFormDelegate : public XmppStackMessageDelegate {
public:
    // Returning false makes the dispatcher report through onMessageReceivedWithDomain.
    bool answersMessageReceivedDomain() const override { return false; }
    void onMessageReceivedWithDomain(const Text& fromUser, const Text& domain, int32_t messageType,
                                     int32_t platformType, const Text& message,
                                     const Text& messageId, const Text& extendInfo) override {
        // Joins user, body, id and message type with '|'; domain, platform and extendInfo are not
        // recorded.
        reports.push_back(fromUser.value_or("") + "|" + message.value_or("") + "|" +
                          messageId.value_or("") + "|" + std::to_string(messageType));
    }
    std::vector<std::string> reports;
};

}  // namespace

// The same user always gets the same helper, with JID user@domain; another user gets a different
// one, and an empty id gives null.
TEST(XmppChatUserTable, OneHelperPerUserAtTheStacksDomain) {
    auto stack = XmppStack::create(std::make_shared<base::VirtualClock>());
    stack->setDomain("example.org");
    auto first = stack->chatUserWithUserId("bob");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->contactJid(), "bob@example.org");
    EXPECT_EQ(stack->chatUserWithUserId("bob"), first);
    EXPECT_NE(stack->chatUserWithUserId("carol"), first);
    EXPECT_EQ(stack->chatUserWithUserId(""), nullptr);
}

TEST(XmppChatUserTable, OlderFormDelegateGetsAHelperMadeFirst) {
    OlderFormDelegate delegate;
    std::vector<std::string> ensured;
    XmppIncomingDispatcher::Context context;
    context.delegate = &delegate;
    context.domain = "example.org";
    context.myJID = XMPPJID("alice", "example.org", "r");
    context.clock = std::make_shared<base::VirtualClock>();
    // ensureChatUser is called before the delegate's report; the check inside it fails if a report
    // is already there.
    context.ensureChatUser = [&](const std::string& user) {
        ensured.push_back(user);
        // The helper exists before the report arrives.
        EXPECT_TRUE(delegate.reports.empty());
    };
    auto message = base::XmlElement::parse(
        "<message type='chat' from='bob@example.org/x' to='alice@example.org/r'>"
        "<body msgType='1' id='M1'>hi</body></message>");
    ASSERT_TRUE(message);
    XmppIncomingDispatcher::didReceiveMessage(message, context);
    EXPECT_EQ(ensured, std::vector<std::string>{"bob"});
    // The resource is dropped from "from", while the msgType and id attributes of the body become
    // 1 and M1.
    EXPECT_EQ(delegate.reports, std::vector<std::string>{"bob|hi|M1|1"});
}
