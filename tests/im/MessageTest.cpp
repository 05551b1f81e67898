// The message model: its id, its measured size, its body as JSON, its log
// line and its keyed archive.
#include "im/model/Message.h"
#include "im/platform/FixedMetricsTextMeasurer.h"

#include "xmpp/protobuf/MessageRoot.pb.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using base::Value;

// The id is made lazily. hasMessageId is false until the first read, and that read creates 32
// upper-case hex digits.
TEST(MessageModel, TheIdIsMadeOnFirstReadAndThenKept) {
    Message m;
    EXPECT_FALSE(m.hasMessageId());
    const std::string id = m.messageId();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{32}"))) << id;
    EXPECT_EQ(m.messageId(), id);
    Message other;
    EXPECT_NE(other.messageId(), id);
}

TEST(MessageModel, TheSizeIsMeasuredOnceUntilReset) {
    Message empty;
    // An empty body gives 50 by 20, wider and taller than its text would measure.
    EXPECT_EQ(empty.contentSize(), (ContentSize{50, 20}));
    Message m;
    m.message = "hello";
    const ContentSize first = m.contentSize();
    // "hello" is 5 narrow characters of 7 points each, giving 35, on one 17-point line.
    EXPECT_EQ(first, (ContentSize{35, 17}));
    m.message = "a much longer body that would measure wider than before";
    // The size is cached, so changing the body does not change it until the size is reset.
    EXPECT_EQ(m.contentSize(), first);
    m.setContentSize({0, 0});
    // Setting {0, 0} makes the next read measure again. The 55-character body does not fit in 240
    // points, so it wraps after 34 characters (238 points) onto a second line: 2 × 17 = 34.
    EXPECT_EQ(m.contentSize(), (ContentSize{238, 34}));
}

// Narrow characters are 7 points wide and wide ones 14. Lines are 17 points high. A line breaks at
// the character that would pass the width, or at a newline. The result's width is the widest line.
TEST(MessageModel, FixedMetricsBreakLinesAtCharactersWithinTheWidth) {
    FixedMetricsTextMeasurer measurer;
    const TextFont font = Message::getTextFont();
    EXPECT_EQ(font.pointSize, 14);
    struct Case {
        std::string text;
        ContentSize size;
    };
    const Case cases[] = {
        {"abc", {21, 17}},
        {std::string(34, 'x'), {238, 17}},       // 34 × 7 = 238 fits in 240
        {std::string(35, 'x'), {238, 34}},       // the 35th wraps
        {"你好", {28, 17}},                       // wide characters
        {"one\ntwo", {21, 34}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(measurer.measure(c.text, font, 240), c.size) << c.text;
    }
}

// getMsgInfoDic returns members only when the body parses as a JSON object. Mark-up, plain text,
// arrays and an empty body all give a null Value.
TEST(MessageModel, OnlyAJsonObjectBodyIsADictionary) {
    const std::pair<std::string, Value> cases[] = {
        {R"({"FileName":"a.pdf","FileSize":"12"})", Value{{"FileName", "a.pdf"}, {"FileSize", "12"}}},
        {"[obj type=\"emoticon\" value=\"smile\"]", Value()},
        {"plain text", Value()},
        {"[1,2]", Value()},
        {"", Value()},
    };
    for (const auto& [body, expected] : cases) {
        Message m;
        m.message = body;
        EXPECT_EQ(m.getMsgInfoDic(), expected) << body;
    }
}

TEST(MessageModel, TheArchiveKeepsItsFieldsAndTheIdIsMadeAnew) {
    Message m;
    m.from = "bob@localhost";
    m.to = "alice@localhost";
    m.message = "hi";
    m.messageType = 3;
    m.messageState = 2;
    m.messageDirection = 1;
    m.messageDate = 1700000123;
    m.chatType = 2;
    m.nickName = "bobby";
    m.setContentSize({120.5, 40});
    const std::string id = m.messageId();

    // The archive round trip keeps the fields checked below. chatType and nickName come back as 0
    // and empty, and the id is not carried, so a new one is made.
    auto back = Message::unarchive(m.archive());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->from, "bob@localhost");
    EXPECT_EQ(back->to, "alice@localhost");
    EXPECT_EQ(back->message, "hi");
    EXPECT_EQ(back->messageType, 3);
    EXPECT_EQ(back->messageState, 2);
    EXPECT_EQ(back->messageDirection, 1);
    EXPECT_EQ(back->messageDate, 1700000123);
    EXPECT_EQ(back->contentSize(), (ContentSize{120.5, 40}));
    EXPECT_EQ(back->chatType, 0);
    EXPECT_EQ(back->nickName, "");
    EXPECT_NE(back->messageId(), id);

    const Value keyed = Value::from_cbor(m.archive());
    // The archive is a CBOR map, and the content size is stored in it as the text "{width,
    // height}".
    EXPECT_EQ(keyed["MessageContentSize"], "{120.5, 40}");
    // Bytes that are not a valid archive give no message.
    EXPECT_FALSE(Message::unarchive(base::Bytes(std::vector<uint8_t>{0xff, 0x00})));
}

TEST(MessageModel, DescriptionNamesSenderDateAndBody) {
    Message m;
    m.from = "bob@localhost";
    m.messageDate = 0;
    m.message = "hi";
    // The format is the sender in parentheses, then the date in UTC (here the epoch), a carriage
    // return, the body and two more carriage returns.
    EXPECT_EQ(m.description(), "(bob@localhost) 1970-01-01 00:00:00 +0000\rhi\r\r");
}

TEST(MessageModel, AMessageEntityBecomesAMessageOfItsConversation) {
    MessageEntity entity;
    entity.set_direction(1);
    entity.set_type("chat");
    entity.set_message(R"(<body id="E1" msgType="5" platformType="2">{"FileName":"a"}</body>)");
    entity.set_version(1700000000);
    // The body element supplies the id, msgType, platformType and inner text. The entity's version
    // serves as both date and version.
    auto received = Message::getMessageFromMessageEntity(entity, "bob@localhost", "alice@localhost");
    ASSERT_TRUE(received);
    EXPECT_EQ(received->messageId(), "E1");
    EXPECT_EQ(received->from, "bob@localhost");
    EXPECT_EQ(received->to, "alice@localhost");
    // With direction 1 the message is received: the first user is the sender and the second is the
    // receiver.
    EXPECT_EQ(received->messageState, 2);
    EXPECT_EQ(received->messageType, 5);
    EXPECT_EQ(received->platform, 2);
    EXPECT_EQ(received->message, R"({"FileName":"a"})");
    EXPECT_EQ(received->messageDate, 1700000000);
    EXPECT_EQ(received->version, 1700000000);

    entity.set_direction(0);
    auto sent = Message::getMessageFromMessageEntity(entity, "bob@localhost", "alice@localhost");
    ASSERT_TRUE(sent);
    // With direction 0 the two users swap.
    EXPECT_EQ(sent->from, "alice@localhost");
    EXPECT_EQ(sent->to, "bob@localhost");

    entity.set_message("<body id='x'>unclosed");
    // A body element with no closing tag gives no message.
    EXPECT_FALSE(Message::getMessageFromMessageEntity(entity, "bob@localhost", "alice@localhost"));
}

}  // namespace
