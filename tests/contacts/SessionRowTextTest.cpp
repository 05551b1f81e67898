// The texts of a conversation row (preview by chat and message type, the
// mark-up turned into display text, times), the order of the conversation
// list, and the small text helpers of the contacts screens: pinyin
// initials, JIDs from typed names, the comment page's address.
#include "contacts/card/CardCommentUrl.h"
#include "contacts/friends/FriendJid.h"
#include "contacts/session/SessionListBuilder.h"
#include "contacts/session/SessionRowText.h"
#include "contacts/tree/ContactTreeLoader.h"

#include "im/payloads/PayloadJson.h"

#include "base/Clock.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <ostream>

using base::Value;

namespace {

// Summary lookup handed to previewText: only message types 2 and 3 have a summary, and every other
// type gets nullopt, which is how the cases with type 256 reach the fallback texts.
std::optional<std::string> summaryFor(int32_t type) {
    switch (type) {
    case 2: return "[语音]";
    case 3: return "[图片]";
    default: return std::nullopt;
    }
}

// Display-name lookup handed to previewText: only one nick maps to a different name, so a group
// preview that shows the mapped name proves the lookup was used rather than the raw NickName.
std::string displayNameFor(const std::string& nick) { return nick == "zhangwei" ? "张伟" : nick; }

// One parameterised case: the chat type passed separately to previewText, the stored row, and the
// expected preview, where nullopt means the row gets no preview at all; name only labels the case.
struct PreviewCase {
    const char* name;
    int32_t chatType;
    Value row;
    std::optional<std::string> preview;
};

// Prints just the case name, so a failing case is reported by its label instead of a dump of the
// Value row.
void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }

class PreviewText : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewText, FollowsChatAndMessageType) {
    const PreviewCase& c = GetParam();
    // The chat type is an argument apart from the row, so the same kind of row is checked under
    // chat types 1 to 4 and an unknown 7.
    EXPECT_EQ(SessionRowText::previewText(c.chatType, c.row, &summaryFor, &displayNameFor), c.preview);
}

// Besides the message fields, every row carries the same Name, which only the public-account cases
// (chat type 4) show as a prefix; direction defaults to 1, which in group chats gets the sender
// prefix, while 0 gets none.
Value row(int type, const std::string& content, int direction = 1, const std::string& nick = "") {
    return Value{{"MsgType", type}, {"Content", content}, {"MsgDirection", direction}, {"NickName", nick},
                 {"Name", "新闻号"}};
}

// Worked case: chat type 2, a type-3 row with content "{}", direction 1 and the mapped nick gives
// the mapped name, a colon and the summary. Content "{}" counts as a body, but an empty Content on
// an image row gives nullopt in single and public-account chats alike. In chat type 3 the title is
// read from JSON Content, and a body that does not parse falls back to the generic text. The last
// lambda names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(
    Rows, PreviewText,
    ::testing::Values(
        PreviewCase{"SingleText", 1, row(1, "你好"), "你好"},
        PreviewCase{"SingleShakeShowsBody", 1, row(10, "抖了一下"), "抖了一下"},
        PreviewCase{"SingleVoice", 1, row(2, "{}"), "[语音]"},
        PreviewCase{"SingleTypeWithoutSummary", 1, row(256, "{}"), "你收到了一条消息。"},
        PreviewCase{"SingleEmptyImage", 1, row(3, ""), std::nullopt},
        PreviewCase{"SingleFailedSendShowsItsText", 1, Value{{"MsgType", 1}, {"Content", "没发出去"}, {"MsgState", 3},
                                                              {"MsgDirection", 0}}, "没发出去"},
        PreviewCase{"GroupReceivedImageWithDisplayName", 2, row(3, "{}", 1, "zhangwei"), "张伟:[图片]"},
        PreviewCase{"GroupReceivedText", 2, row(1, "开会", 1, "zhangwei"), "张伟:开会"},
        PreviewCase{"GroupOwnText", 2, row(1, "好的", 0, "alice"), "好的"},
        PreviewCase{"GroupTypeWithoutSummary", 2, row(256, "{}", 1, "lina"), "lina:发送了一条消息。"},
        PreviewCase{"NoticeTitle", 3, row(0x8000000, R"({"title":"系统维护通知"})"), "系统维护通知"},
        PreviewCase{"NoticeBrokenJson", 3, row(0x10000000, "not json"), "你收到了一条消息。"},
        PreviewCase{"NoticeText", 3, row(1, "欢迎"), "欢迎"},
        PreviewCase{"PublicAccountText", 4, row(1, "今日头条"), "新闻号:今日头条"},
        PreviewCase{"PublicAccountEmpty", 4, row(3, ""), std::nullopt},
        PreviewCase{"UnknownChatType", 7, row(1, "x"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeMsg, TurnsMarkupIntoDisplayText) {
    // The input holds an emoticon object, a line break inside plain text, a url object and two
    // trailing line breaks.
    const TextRuns runs = SessionRowText::decodeMsg(
        "看[obj type=\"emoticon\" value=\"[微笑]\" width=\"pk1\" height=\"1\"]这个\n网站"
        "[obj type=\"url\" value=\"http://a.b/c\"]\n\n");
    // Four runs: the text before the emoticon, the emoticon's placeholder (its value is not
    // shown), the text between the objects, and the url's value.
    ASSERT_EQ(runs.size(), 4u);
    // plainText joins the runs; the "\n" inside the text stays, while the two line breaks after
    // the url give no run.
    EXPECT_EQ(plainText(runs), QStringLiteral("看[表情]这个\n网站http://a.b/c"));
    EXPECT_EQ(runs[3].text, "http://a.b/c");
    // Only the url run carries a color; plain text runs leave the QColor invalid.
    EXPECT_TRUE(runs[3].color.isValid());
    EXPECT_FALSE(runs[0].color.isValid());
    // Objects of other kinds give nothing; the type's letter case matters, the
    // tag's does not.
    EXPECT_EQ(plainText(SessionRowText::decodeMsg("[OBJ TYPE=\"image\" VALUE=\"x.png\"]a[obj type=\"file\" value=\"y\"]")),
              QStringLiteral("[图片]a"));
    // A type spelled "Image" matches nothing, so the whole text is empty rather than a
    // placeholder.
    EXPECT_EQ(plainText(SessionRowText::decodeMsg("[obj type=\"Image\" value=\"x.png\"]")), QString());
    // Without objects the body is whole, line breaks included.
    EXPECT_EQ(plainText(SessionRowText::decodeMsg("第一行\n第二行")), QStringLiteral("第一行\n第二行"));
    // Empty input gives no runs at all, not one empty run.
    EXPECT_TRUE(SessionRowText::decodeMsg("").empty());
    // The simple row keeps the rest as it is.
    EXPECT_EQ(plainText(SessionRowText::decodeMsg("[obj type=\"image\" value=\"x\"]\n尾", true)),
              QStringLiteral("[图片]\n尾"));
}

TEST(RowTimes, TodayShowsTheTimeOtherDaysTheDate) {
    // "Today" is taken from base::Clock's now, so the 09:05 and 15:30 values fall on the day that
    // clock reports.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(static_cast<int64_t>(base::Clock::shared()->now()));
    const int64_t nineOFive = QDateTime(now.date(), QTime(9, 5)).toSecsSinceEpoch();
    const int64_t afternoon = QDateTime(now.date(), QTime(15, 30)).toSecsSinceEpoch();
    // A day well before today, so both formatters take the other-day branch and show month and
    // day.
    const QDateTime earlier(QDate(2023, 3, 7), QTime(21, 15));
    EXPECT_EQ(SessionRowText::timeText(nineOFive), "09:05");
    EXPECT_EQ(SessionRowText::timeText(earlier.toSecsSinceEpoch()), "03-07");
    // A zero time gives an empty text rather than a date.
    EXPECT_EQ(SessionRowText::timeText(0), "");
    EXPECT_EQ(SessionRowText::dayPartTimeText(nineOFive), "上午 09:05");
    // The day-part word changes at noon while the digits stay on the 24-hour clock, so the
    // afternoon shows 15:30, not 03:30.
    EXPECT_EQ(SessionRowText::dayPartTimeText(afternoon), "下午 15:30");
    EXPECT_EQ(SessionRowText::dayPartTimeText(earlier.toSecsSinceEpoch()), "03-07 21:15");
    // A negative time, like zero, gives an empty text.
    EXPECT_EQ(SessionRowText::dayPartTimeText(-5), "");
}

// requestTime 0 makes the test pass a null request Value; order lists the expected XmppIds from
// top to bottom.
struct OrderCase {
    const char* name;
    int64_t requestTime;  // 0: no request
    std::vector<std::string> order;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class ListOrder : public ::testing::TestWithParam<OrderCase> {};

// Store order is newest first: c (300), b (200, pinned), a (100), p (50,
// pinned).
TEST_P(ListOrder, PinnedFirstThenTheRequestByTime) {
    const OrderCase& c = GetParam();
    // The pinned rows keep their store order among themselves (b before p), even though p is a
    // group and much older than the unpinned rows.
    const Value sessions = Value::array({{{"XmppId", "c"}, {"MsgDateTime", 300}, {"ChatType", 1}},
                                         {{"XmppId", "b"}, {"MsgDateTime", 200}, {"ChatType", 1}},
                                         {{"XmppId", "a"}, {"MsgDateTime", 100}, {"ChatType", 1}},
                                         {{"XmppId", "p"}, {"MsgDateTime", 50}, {"ChatType", 2}}});
    // The request's LastUpdateTime is the only time it is sorted by; State 0 is the asking state.
    const Value request = c.requestTime ? Value{{"Name", "王芳"}, {"State", 0}, {"LastUpdateTime", c.requestTime}}
                                        : Value();
    // The third argument is the pin test, asked once per XmppId; here it is true for b and p only.
    const Value list = SessionListBuilder::build(sessions, request, [](const std::string& jid) {
        return jid == "b" || jid == "p";
    });
    std::vector<std::string> order;
    // The request's row appears under the XmppId "FriendNotify".
    for (const auto& r : list) order.push_back(PayloadJson::text(r, "XmppId"));
    EXPECT_EQ(order, c.order);
}

// Worked placement among the unpinned rows c (300) and a (100): at 400 the request goes above c;
// at 10 below a; at 300, a tie with c, after c; at 250, newer than the pinned b (200), it still
// stays below the pinned rows and lands after c.
INSTANTIATE_TEST_SUITE_P(
    Requests, ListOrder,
    ::testing::Values(OrderCase{"NoRequest", 0, {"b", "p", "c", "a"}},
                      OrderCase{"NewerThanEveryUnpinned", 400, {"b", "p", "FriendNotify", "c", "a"}},
                      OrderCase{"OlderThanEveryUnpinned", 10, {"b", "p", "c", "a", "FriendNotify"}},
                      OrderCase{"SameTimeComesAfter", 300, {"b", "p", "c", "FriendNotify", "a"}},
                      OrderCase{"NewerThanAPinnedRowStaysAmongTheOthers", 250, {"b", "p", "c", "FriendNotify", "a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListOrder, OnlyARequestAndItsTexts) {
    // No sessions and a null pin test: the list is the request's row alone.
    const Value list = SessionListBuilder::build(Value::array(), Value{{"Name", "王芳"}, {"State", 1}, {"LastUpdateTime", 5}},
                                                 nullptr);
    ASSERT_EQ(list.size(), 1u);
    // The row has ChatType 3 and MsgType 1, its Content comes from friendNotifyText (State 1 gives
    // the agreed text), and its MsgDateTime is the LastUpdateTime.
    EXPECT_EQ(list[0], (Value{{"XmppId", "FriendNotify"}, {"ChatType", 3}, {"MsgType", 1},
                              {"Content", "王芳已同意加为好友。"}, {"MsgDateTime", 5}}));
    EXPECT_EQ(SessionListBuilder::friendNotifyText(Value{{"Name", "王芳"}, {"State", 0}}), "王芳请求加为好友。");
    EXPECT_EQ(SessionListBuilder::friendNotifyText(Value{{"Name", "王芳"}, {"State", 2}}), "王芳已拒绝加为好友。");
    // Without a Name the text starts straight with the request phrase.
    EXPECT_EQ(SessionListBuilder::friendNotifyText(Value{{"State", 0}}), "请求加为好友。");
    // A state this client does not know shows the name alone.
    EXPECT_EQ(SessionListBuilder::friendNotifyText(Value{{"Name", "王芳"}, {"State", 7}}), "王芳");
}

TEST(SearchEntries, PinyinInitialsOfNames) {
    // initialsOf takes one pinyin letter per Chinese character and keeps Latin words whole in
    // lower case, dropping spaces and dots: the mixed name gives "ln" then "li"; an empty name
    // gives "".
    EXPECT_EQ(ContactTreeLoader::initialsOf("张伟"), "zw");
    EXPECT_EQ(ContactTreeLoader::initialsOf("李娜 Li"), "lnli");
    EXPECT_EQ(ContactTreeLoader::initialsOf("Carol W."), "carolw");
    EXPECT_EQ(ContactTreeLoader::initialsOf(""), "");
}

// typed is what the user enters; jid is the expected result, or nullopt where make refuses the
// input.
struct JidCase {
    const char* name;
    const char* typed;
    std::optional<std::string> jid;
};

void PrintTo(const JidCase& c, std::ostream* os) { *os << c.name; }

class TypedJid : public ::testing::TestWithParam<JidCase> {};

TEST_P(TypedJid, NeedsANodeThatPassesNodeprep) {
    // make lowercases the node and joins it to the given domain with "@"; it refuses an empty or
    // bare "@" input, an input that names its own domain, a resource part and a quote character.
    EXPECT_EQ(FriendJid::make(GetParam().typed, "localhost"), GetParam().jid);
}

INSTANTIATE_TEST_SUITE_P(Names, TypedJid,
                         ::testing::Values(JidCase{"Plain", "bob", "bob@localhost"},
                                           JidCase{"CaseFolded", "Bob", "bob@localhost"},
                                           JidCase{"Chinese", "张伟", "张伟@localhost"},
                                           JidCase{"Empty", "", std::nullopt},
                                           JidCase{"At", "@", std::nullopt},
                                           JidCase{"AnotherDomain", "bob@evil.example", std::nullopt},
                                           JidCase{"Resource", "bob/phone", std::nullopt},
                                           JidCase{"Quote", "bo\"b", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommentPage, CredentialsOnlyForTheServiceOwnHosts) {
    // The roots carry paths, yet a comment page under another path on a root's host still gets
    // credentials, so only scheme, host and port are matched.
    const std::vector<std::string> roots{"http://127.0.0.1:8080/api", "https://files.zarvo.test"};
    // u and k are added only for a root's own host; t is added in every accepted case; values are
    // percent-encoded ("K&=x" becomes "K%26%3Dx"), and "&" or "?" is chosen by whether the url
    // already has a query.
    EXPECT_EQ(CardCommentUrl::build("http://127.0.0.1:8080/comment?a=1", "alice", "K&=x", "bob", roots),
              "http://127.0.0.1:8080/comment?a=1&u=alice&k=K%26%3Dx&t=bob");
    // A non-ASCII target is encoded as its UTF-8 bytes: "张" gives "%E5%BC%A0".
    EXPECT_EQ(CardCommentUrl::build("https://files.zarvo.test/c", "alice", "K", "张", roots),
              "https://files.zarvo.test/c?u=alice&k=K&t=%E5%BC%A0");
    // Another host, or the same host on another port or scheme: no credentials.
    EXPECT_EQ(CardCommentUrl::build("http://evil.example/c?x=y", "alice", "K", "bob", roots),
              "http://evil.example/c?x=y&t=bob");
    // Same host as the first root but port 9090 instead of 8080: only t is added.
    EXPECT_EQ(CardCommentUrl::build("http://127.0.0.1:9090/c", "alice", "K", "bob", roots), "http://127.0.0.1:9090/c?t=bob");
    // A javascript: url and an empty url give no address at all.
    EXPECT_EQ(CardCommentUrl::build("javascript:alert(1)", "alice", "K", "bob", roots), std::nullopt);
    EXPECT_EQ(CardCommentUrl::build("", "alice", "K", "bob", roots), std::nullopt);
    // commentUrlOf reads the "commenturl" field out of a JSON text.
    EXPECT_EQ(CardCommentUrl::commentUrlOf(R"({"commenturl":"http://x/c"})"), "http://x/c");
}

}  // namespace
