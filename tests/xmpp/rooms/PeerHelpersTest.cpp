// The per-peer helper's chat stanzas and the reading of a message body text.
#include "xmpp/peers/XmppContact.h"
#include "xmpp/peers/XmppDialog.h"
#include "xmpp/stanzas/XmppXMLHelper.h"

#include <gtest/gtest.h>

namespace {

// Cases: missing msgType or platformType read as 0, ' 12abc' reads as 12 while 'x' reads as 0, a
// missing id stays empty, and unclosed or empty input gives no content at all.
TEST(XmppXMLHelperTest, ReadsTheBodyAttributesAndText) {
    struct Case {
        const char* xml;
        bool parsed;
        int32_t type;
        int32_t platform;
        std::optional<std::string> id;
        const char* text;
    } cases[] = {
        {"<body id='m1' msgType='3' platformType='2'>hello</body>", true, 3, 2, "m1", "hello"},
        {"<body>plain</body>", true, 0, 0, std::nullopt, "plain"},
        {"<body msgType=' 12abc' platformType='x'/>", true, 12, 0, std::nullopt, ""},
        {"<body>not closed", false, 0, 0, std::nullopt, ""},
        {"", false, 0, 0, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto content = XmppXMLHelper::getIMMessageContentByXMLStr(c.xml);
        ASSERT_EQ(content != nullptr, c.parsed) << c.xml;
        if (!content) continue;
        EXPECT_EQ(content->msgType, c.type) << c.xml;
        EXPECT_EQ(content->platform, c.platform) << c.xml;
        EXPECT_EQ(content->msgId, c.id) << c.xml;
        EXPECT_EQ(content->msgContent, c.text) << c.xml;
    }
}

TEST(XmppContactTest, BuildsChatMessagesToThePeer) {
    auto stream = XMPPStream::create();
    // The own full JID set here is what the built message carries in `from`.
    stream->setMyJID(XMPPJID("alice", "im.test", "phone"));
    XmppContact contact(stream, "bob@im.test");
    EXPECT_EQ(contact.contactJid(), "bob@im.test");

    // The message has type chat, is sent to the contact's JID and comes from the full own JID. The
    // body id drops the hyphens ("1234-abcd-5678" → "1234abcd5678"), and the two numbers are
    // written in decimal.
    auto message = contact.innerBuildMessageWithText("hi", "1234-abcd-5678", 1, 2);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->attributeValue("type"), "chat");
    EXPECT_EQ(message->attributeValue("to"), "bob@im.test");
    EXPECT_EQ(message->attributeValue("from"), "alice@im.test/phone");
    auto body = message->child("body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->attributeValue("id"), "1234abcd5678");
    EXPECT_EQ(body->attributeValue("msgType"), "1");
    EXPECT_EQ(body->attributeValue("platformType"), "2");
    EXPECT_EQ(body->text(), "hi");

    // Empty text builds no message.
    EXPECT_FALSE(contact.innerBuildMessageWithText("", "id", 1, 2));
    // Nothing to write and a closed stream: the simple sends still say yes,
    // the waiting send no, the presence query always no.
    EXPECT_TRUE(contact.sendMessage(""));
    EXPECT_TRUE(contact.sendMessage("hello"));
    EXPECT_FALSE(contact.syncSendMessage("", "id", 1, 2));
    EXPECT_FALSE(contact.syncSendMessage("hello", "id", 1, 2));
    EXPECT_FALSE(contact.isOnline());
    // A dialog on the same stream, which never connected, answers its sends the same way as the
    // contact's simple send.
    XmppDialog dialog(stream, "bob@im.test", "alice@im.test");
    EXPECT_TRUE(dialog.sendMessage(""));
    EXPECT_TRUE(dialog.sendMessage("hi"));
}

}  // namespace
