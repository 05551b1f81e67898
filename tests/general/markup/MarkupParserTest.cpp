#include "general/markup/MarkupParser.h"

#include "general/categories/UIColorUtility.h"
#include "general/markup/ChatFontSize.h"
#include "general/markup/MarkupStandIns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using markuptest::MarkupTest;
using markuptest::solid;

namespace {

// One parse's output. calls separates a callback that never ran (0) from a single delivery, which
// the empty-body test relies on.
struct Parsed {
    AttributedString text;
    std::vector<LinkResult> links;
    std::vector<ImageDescriptor> images;
    int calls = 0;
};

// Direction 0 is the user's own message, and any other value (1 and 7 in these tests) is the other
// side's, which decides the text and link colours. A new parser per call keeps images from
// building up across parses.
Parsed parse(const std::string& body, int32_t direction = 1, const std::string& id = "M1")
{
    MessageFacts message;
    message.messageId = id;
    message.message = body;
    message.messageDirection = direction;
    Parsed out;
    MarkupParser parser;
    parser.attrStringFromMarkupAddtion(message, [&](const AttributedString& text, const std::vector<LinkResult>& links) {
        out.text = text;
        out.links = links;
        ++out.calls;
    });
    // Read after the callback has run, because the parser gathers descriptors during the parse and
    // keeps them.
    out.images = parser.images();
    return out;
}

// "kind:text" per run: plain (the direction's colour), link, mention, other,
// or "img:WxH" for a placeholder.
std::vector<std::string> describe(const AttributedString& text, int32_t direction)
{
    std::vector<std::string> out;
    for (const AttributedString::Run& run : text.runs()) {
        // A placeholder run is reported by its laid-out size, so "img:24x24" checks both that a
        // picture is present and how it was scaled.
        if (run.placeholder) {
            out.push_back("img:" + QString::number(run.placeholder->width()).toStdString() + "x" +
                          QString::number(run.placeholder->height()).toStdString());
            continue;
        }
        std::string kind = "other";
        // A run that matches none of the three colours stays "other", which no expectation uses,
        // so a wrong colour shows up as a mismatch instead of passing quietly.
        if (run.color == MarkupParser::textColor(direction)) {
            kind = "plain";
        } else if (run.color == MarkupParser::linkColor(direction)) {
            kind = "link";
        } else if (run.color == MarkupParser::mentionColor()) {
            kind = "mention";
        }
        out.push_back(kind + ":" + text.string().mid(run.start, run.length).toStdString());
    }
    return out;
}

// location and length count UTF-16 units of the shown string, as in the emoji case below.
struct LinkExpectation {
    int location;
    int length;
    std::string url;  // "" when the link has none
};

class MarkupParserTest : public MarkupTest {
protected:
    void SetUp() override
    {
        // The returned path is kept so the descriptor test can check that fileName points at this
        // stored file.
        smilePath = emotions->add("p1", "smile", solid(24, 24));
        emotions->add("p1", "big", solid(120, 80));
        // A 48-pixel image at scale 2 lays out at 24 points. The emoticon case with no width
        // attribute resolves to this entry.
        emotions->add("noPkId", "wink", solid(48, 48, Qt::yellow, 2));  // @2x: 24 points
    }
    std::string smilePath;
};

TEST_F(MarkupParserTest, BodiesToRuns)
{
    // The written emoticon form: the pack id travels in width, and a space comes before the
    // closing bracket.
    const std::string smile = R"([obj type="emoticon" value="[smile]" width=p1 height=0 ])";
    struct Case {
        const char* name;
        std::string body;
        int32_t direction;
        std::vector<std::string> runs;
        std::vector<LinkExpectation> links;
        std::vector<int> imageLocations;
    };
    // Worked positions: in "see [obj...] now" the link starts after 4 units and runs for its 26
    // characters. The 120x80 emoticon becomes 100x80, so only the width is capped and the height
    // is not scaled with it. In "😀"+smile the emoji takes 2 UTF-16 units, so the image sits at 2.
    // For the unknown type the object's 28 characters plus " and " put the link at 33. In the
    // unclosed case the match ends at the first "]", the one inside "[smile]", the later type
    // wins, and the quoted value no longer names a stored emoticon, which leaves the fallback text
    // followed by the rest as plain text.
    const std::vector<Case> cases = {
        {"plain text is one run", "hello world", 1, {"plain:hello world"}, {}, {}},
        {"emoticon by shortcut and pack", "a" + smile + "b", 1, {"plain:a", "img:24x24", "plain:b"}, {}, {1}},
        {"emoticon without pack, at its scale", R"([obj type="emoticon" value="[wink]" height=0 ])", 1, {"img:24x24"}, {}, {0}},
        {"large emoticon bounded side by side", R"([obj type="emoticon" value="[big]" width=p1 height=0 ])", 1,
         {"img:100x80"}, {}, {0}},
        {"missing emoticon is a placeholder text", R"(x[obj type="emoticon" value="[gone]" width=p1 height=0 ])", 1,
         {"plain:x", "plain:[表情]"}, {}, {}},
        {"link in the link colour, text after it plain",
         R"(see [obj type="url" value="http://zarvo.example/a?b=1"] now)", 1,
         {"plain:see ", "link:http://zarvo.example/a?b=1", "plain: now"}, {{4, 26, "http://zarvo.example/a?b=1"}}, {}},
        {"own link colour", R"([obj type="url" value="x.cn"])", 0, {"link:x.cn"}, {{0, 4, "x.cn"}}, {}},
        {"link loses its square brackets", R"([obj type="url" value="[www.zarvo.example]"])", 1,
         {"link:www.zarvo.example"}, {{0, 17, "www.zarvo.example"}}, {}},
        {"link text that is no address has no URL", R"([obj type="url" value="bad%zz"])", 1, {"link:bad%zz"},
         {{0, 6, ""}}, {}},
        {"missing emoticon after a link takes the link colour",
         R"([obj type="url" value="x.cn"][obj type="emoticon" value="[gone]" width=p1 height=0 ])", 1,
         {"link:x.cn", "link:[表情]"}, {{0, 4, "x.cn"}}, {}},
        {"mention of the reader in red", "hi @Alice!", 1, {"plain:hi ", "mention:@Alice", "plain:!"}, {}, {}},
        {"mention also in own messages", "@Alice ok", 0, {"mention:@Alice", "plain: ok"}, {}, {}},
        {"another name stays plain", "hi @Bob and @alice", 1, {"plain:hi @Bob and @alice"}, {}, {}},
        {"two spaces after obj is text", R"([obj  type="url" value="x"])", 1, {R"(plain:[obj  type="url" value="x"])"}, {}, {}},
        {"object without value is text", R"([obj type="url"])", 1, {R"(plain:[obj type="url"])"}, {}, {}},
        {"value before type is text", R"([obj value="x" type="url"])", 1, {R"(plain:[obj value="x" type="url"])"}, {}, {}},
        {"closing bracket on the next line is text", "[obj type=\"url\" value=\"x\"\n]", 1,
         {"plain:[obj type=\"url\" value=\"x\"\n]"}, {}, {}},
        {"capitals match but have no type", R"([OBJ TYPE="url" VALUE="x"])", 1, {R"(plain:[OBJ TYPE="url" VALUE="x"])"}, {}, {}},
        {"unclosed object swallows the next and takes its type",
         R"([obj type="url" value="a" x [obj type="emoticon" value="[smile]" width=p1])", 1,
         {"plain:[表情]", R"(plain:" width=p1])"}, {}, {}},
        {"unknown type becomes text with what follows", R"([obj type="video" value="v"] and [obj type="url" value="x.cn"])", 1,
         {R"(plain:[obj type="video" value="v"] and )", "link:x.cn"}, {{33, 4, "x.cn"}}, {}},
        {"text before an unknown object is shown once",
         R"(a [obj type="video" value="v"] b [obj type="url" value="x.cn"])", 1,
         {R"(plain:a [obj type="video" value="v"] b )", "link:x.cn"}, {{33, 4, "x.cn"}}, {}},
        {"text before an unknown object at the end is shown once", R"(a [obj type="video" value="v"] b)", 1,
         {R"(plain:a [obj type="video" value="v"] b)"}, {}, {}},
        {"adjacent objects leave no empty run", smile + smile, 1, {"img:24x24", "img:24x24"}, {}, {0, 1}},
        {"Chinese and emoji kept whole", "你好😀世界 ok", 1, {"plain:你好😀世界 ok"}, {}, {}},
        {"positions count UTF-16 units", "😀" + smile + "中", 1, {"plain:😀", "img:24x24", "plain:中"}, {}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed p = parse(c.body, c.direction);
        // Every non-empty body, even one with no objects, reaches the callback exactly once.
        EXPECT_EQ(p.calls, 1);
        EXPECT_EQ(describe(p.text, c.direction), c.runs);
        ASSERT_EQ(p.links.size(), c.links.size());
        for (size_t i = 0; i < c.links.size(); ++i) {
            EXPECT_EQ(p.links[i].location, c.links[i].location);
            EXPECT_EQ(p.links[i].length, c.links[i].length);
            // A link without a URL compares as "", matching the LinkExpectation convention.
            EXPECT_EQ(p.links[i].url ? p.links[i].url->toString().toStdString() : "", c.links[i].url);
        }
        std::vector<int> locations;
        for (const ImageDescriptor& d : p.images) {
            locations.push_back(d.location);
            // Each descriptor's location must land on the placeholder character that stands in for
            // its image.
            EXPECT_EQ(p.text.string().at(d.location), QChar(AttributedString::kPlaceholder));
        }
        EXPECT_EQ(locations, c.imageLocations);
    }
}

TEST_F(MarkupParserTest, ManyUnknownObjectsAreTheirOwnTextOnce)
{
    // Each object of an unknown kind once pulled the text before it in again.
    std::string body;
    // 600 repetitions make any duplication of the text before an object easy to see, both in the
    // length and in the count below.
    for (int i = 0; i < 600; ++i) body += "word " + std::to_string(i) + R"( [obj type="redpacket" value="r"] )";
    // Run once with unknown objects only and once with a link after them, since the text before
    // the last unknown object is emitted differently depending on whether a known object follows.
    for (const std::string& tail : {std::string(), std::string(R"([obj type="url" value="x.cn"])")}) {
        SCOPED_TRACE(tail.empty() ? "unknown objects only" : "a link after them");
        const Parsed p = parse(body + tail);
        const QString shown = p.text.string();
        // Nothing may be shown twice, so the shown text can never be longer than the body.
        EXPECT_LE(shown.size(), QString::fromStdString(body + tail).size());
        EXPECT_TRUE(QString::fromStdString(body + tail).startsWith(shown.left(QString::fromStdString(body).size())));
        // The trailing space keeps "word 10 " and the like from matching, so exactly one hit means
        // no repeats.
        EXPECT_EQ(shown.count(QStringLiteral("word 1 ")), 1);
    }
}

TEST_F(MarkupParserTest, EmoticonDescriptorAndFetchOfMissingOnes)
{
    const Parsed found = parse(R"([obj type="emoticon" value="[smile]" width=p1 height=0 ])");
    ASSERT_EQ(found.images.size(), 1u);
    EXPECT_TRUE(found.images[0].emotion);
    EXPECT_EQ(found.images[0].fileName.toStdString(), smilePath);
    // Emoticons carry their file name only; receiveImage is filled just for pictures.
    EXPECT_FALSE(found.images[0].receiveImage.has_value());
    // An emoticon that is found in the store triggers no fetch.
    EXPECT_TRUE(emotions->fetches.empty());

    // The message id becomes the fetch's signKey, and the shortcut is passed without its brackets.
    // The second object has no width, so its fetch has no pack id.
    parse(R"([obj type="emoticon" value="[gone]" width=p1 height=0 ][obj type="emoticon" value="[lost]"])", 1, "MSG-7");
    ASSERT_EQ(emotions->fetches.size(), 2u);
    EXPECT_EQ(emotions->fetches[0].pkId, std::optional<std::string>("p1"));
    EXPECT_EQ(emotions->fetches[0].shortcut, "gone");
    EXPECT_EQ(emotions->fetches[0].signKey, "MSG-7");
    EXPECT_EQ(emotions->fetches[1].pkId, std::nullopt);
}

TEST_F(MarkupParserTest, EmptyNicknameMarksNobody)
{
    // An empty nickname and an absent one must both mark nothing, so a bare "@" or "@everyone" is
    // not shown as a mention.
    for (const std::optional<std::string>& nickname : {std::optional<std::string>(""), std::optional<std::string>()}) {
        session->nickname = nickname;
        const Parsed p = parse("mail me @ noon, @everyone");
        EXPECT_EQ(describe(p.text, 1), std::vector<std::string>{"plain:mail me @ noon, @everyone"});
    }
}

TEST_F(MarkupParserTest, EmptyBodyCallsNothingAndImagesAccumulate)
{
    // An empty body returns without calling back at all, unlike every other case.
    EXPECT_EQ(parse("").calls, 0);

    // One parser reused for two messages shows which state resets per parse and which does not.
    MarkupParser parser;
    MessageFacts m;
    m.messageId = "A";
    m.message = R"(x[obj type="url" value="a.cn"][obj type="emoticon" value="[smile]" width=p1 ])";
    parser.attrStringFromMarkupAddtion(m, [](const AttributedString&, const std::vector<LinkResult>&) {});
    // Only colours actually used are listed: the plain text colour and the link's. The emoticon
    // adds none.
    EXPECT_EQ(parser.colors().size(), 2u);  // the text colour, then the link's
    m.message = R"([obj type="emoticon" value="[smile]" width=p1 ])";
    parser.attrStringFromMarkupAddtion(m, [](const AttributedString&, const std::vector<LinkResult>&) {});
    // colours() starts over with each parse, whereas images() keeps growing.
    EXPECT_EQ(parser.colors().size(), 1u);
    ASSERT_EQ(parser.images().size(), 2u);
    // The first message's image comes after "x" and "a.cn", so it sits at 1 + 4 = 5. The second
    // message's image, at 0, is appended after it.
    EXPECT_EQ(parser.images()[0].location, 5);
    EXPECT_EQ(parser.images()[1].location, 0);
}

TEST_F(MarkupParserTest, TextColoursFollowTheChatColours)
{
    // Direction 0 takes the second argument's colour, and every other direction takes the
    // fourth's, as the three parses below show.
    markuptest::setChatColours(0, 0x112233, 0, 0x445566);
    EXPECT_EQ(parse("mine", 0).text.runs()[0].color, QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(parse("theirs", 1).text.runs()[0].color, QColor(0x44, 0x55, 0x66));
    EXPECT_EQ(parse("theirs", 7).text.runs()[0].color, QColor(0x44, 0x55, 0x66));
}

// getObjectInfoFromString splits on spaces and keeps each piece holding "=" as a name/value pair.
// It removes quotes only when they are paired and drops the enclosing brackets. So value="a b" is
// cut at the space to "a with its quote still on, and a repeated name keeps the later value.
TEST(MarkupAttributes, ReadFromTheWholeObject)
{
    struct Case {
        const char* name;
        const char* text;
        std::map<std::string, std::string> expected;
    };
    const Case cases[] = {
        {"the written emoticon form", R"([obj type="emoticon" value="[smile]" width=p1 height=0 ])",
         {{"type", "emoticon"}, {"value", "[smile]"}, {"width", "p1"}, {"height", "0"}}},
        {"a value with equals signs keeps them", R"([obj type="url" value="http://a/?b=1&c=2"])",
         {{"type", "url"}, {"value", "http://a/?b=1&c=2"}}},
        {"a value with a space is cut and keeps its quote", R"([obj type="url" value="a b"])",
         {{"type", "url"}, {"value", "\"a"}}},
        {"an inner quote stays", R"([obj type="url" value="a"b"])", {{"type", "url"}, {"value", "a\"b"}}},
        {"a later attribute replaces an earlier", R"([obj type="url" type="image"])", {{"type", "image"}}},
        {"pieces without equals are ignored", "[obj plain words]", {}},
        {"an empty value is kept", "[obj type=]", {{"type", ""}}},
        {"without brackets read as it stands", R"(type="x" value=y)", {{"type", "x"}, {"value", "y"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> got;
        for (const auto& [name, value] : MarkupParser::getObjectInfoFromString(QString::fromUtf8(c.text))) {
            got[name.toStdString()] = value.toStdString();
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(MarkupAttributes, QuotesAndFileKinds)
{
    // Quotes are removed only as a pair at both ends, so a single quote character or an unmatched
    // leading quote stays as it is.
    EXPECT_EQ(MarkupParser::delQuoteForString("\"a\""), "a");
    EXPECT_EQ(MarkupParser::delQuoteForString("\"\""), "");
    EXPECT_EQ(MarkupParser::delQuoteForString("\""), "\"");
    EXPECT_EQ(MarkupParser::delQuoteForString("\"a"), "\"a");

    auto bytes = [](std::initializer_list<int> values) {
        std::string v;
        for (int b : values) v.push_back(static_cast<char>(b));
        return v;
    };
    struct Case {
        const char* name;
        std::string data;
        std::optional<QString> kind;
    };
    // getFileExt needs at least nine bytes: the eight-byte case gives no kind even though it
    // starts like the JPEG case.
    const Case cases[] = {
        {"GIF89a", bytes({'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}), QString("GIF")},
        {"GIF87a", bytes({'G', 'I', 'F', '8', '7', 'a', 0, 0, 0}), QString("GIF")},
        {"GIF88a is nothing", bytes({'G', 'I', 'F', '8', '8', 'a', 0, 0, 0}), std::nullopt},
        {"PNG", bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}), QString("PNG")},
        {"JPEG", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0, 0}), QString("JPEG")},
        {"eight bytes are too few", bytes({0xFF, 0xD8, 0, 0, 0, 0, 0, 0}), std::nullopt},
        {"text", bytes({'h', 'e', 'l', 'l', 'o', ' ', 'y', 'o', 'u'}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarkupParser::getFileExt(c.data), c.kind);
    }
}

TEST_F(MarkupParserTest, FontIsFixedAtFirstUse)
{
    const QFont first = MarkupParser::getFont();
    // The pixel size is four less than the chat font size at the moment of first use.
    EXPECT_EQ(first.pixelSize(), static_cast<int>(ChatFontSize::currentFontSize()) - 4);
    ChatFontSize::setSource([] { return 30.0; });
    // Once made, the font ignores later changes to the size source.
    EXPECT_EQ(MarkupParser::getFont(), first);
    // The source is reset so that later tests see the default size again.
    ChatFontSize::setSource(nullptr);
}

}  // namespace
