/*
 * Checks how emoticons and links turn into message text and back. It covers an attachment's send
 * text, wrapping typed links in url objects, where the link detector ends a link, and turning
 * markup bodies into copyable text with tip names. It also checks that message markup draws stored
 * emoticon images while fetching missing ones in the background. The fixture supplies the home,
 * the local service and the managers; tests that need no manager are plain TEST cases.
 */
#include "EmotionTestFixture.h"

#include "input/text/EmojiTextAttachment.h"
#include "input/text/LinkDetector.h"

using inputtest::EmotionTest;

namespace {

TEST(EmojiTextAttachmentTest, AnAttachmentIsSentAsAnEmoticonObject)
{
    EmojiTextAttachment attachment;
    // getSendText gives no value until a shortcut is set.
    EXPECT_FALSE(attachment.getSendText()) << "no shortcut";
    attachment.shortCut = "/ab";
    attachment.packageId = "p1";
    attachment.tipsName = "[甲]";
    // The shortcut is wrapped in brackets and the package id goes in the width field with a height
    // of 0; the tip name is not sent. Without a package id the width field is left out entirely.
    EXPECT_EQ(attachment.getSendText(), "[obj type=\"emoticon\" value=\"[/ab]\" width=p1 height=0 ]");
    EXPECT_EQ(attachment.attachmentBounds(), QRectF(0, -2, 20, 20));
    attachment.packageId.reset();
    EXPECT_EQ(attachment.getSendText(), "[obj type=\"emoticon\" value=\"[/ab]\" height=0 ]");
}

struct LinkCase {
    const char* name;
    std::string typed;
    std::string sent;
};

// decodeHtmlUrlForText wraps each detected link in a url object and leaves everything else as
// typed, including existing object markup and ampersand sequences. The cases show that a repeated
// link is wrapped at each place and that a shorter link is not matched inside a longer one it
// prefixes. They also show that www and bare host names count, an e-mail address does not, and a
// closing full stop stays outside.
TEST_F(EmotionTest, LinksOfATypedTextAreWrappedIntoLinkObjects)
{
    EmotionManager& manager = makeManager();
    auto url = [](const std::string& link) { return "[obj type=\"url\" value=\"" + link + "\"]"; };
    const std::vector<LinkCase> cases = {
        {"no link", "你好，明天见", "你好，明天见"},
        {"one link in Chinese text", "看这个http://a.test/x?y=1好吗", "看这个" + url("http://a.test/x?y=1") + "好吗"},
        {"the same link twice", "http://a.test/1 and http://a.test/1",
         url("http://a.test/1") + " and " + url("http://a.test/1")},
        {"a long link and its prefix elsewhere", "https://a.test/page/more then https://a.test/page",
         url("https://a.test/page/more") + " then " + url("https://a.test/page")},
        {"www and bare host names", "go to www.zarvo.com or zarvo.cn/help.",
         "go to " + url("www.zarvo.com") + " or " + url("zarvo.cn/help") + "."},
        {"an e-mail address is no link", "mail bob@zarvo.com", "mail bob@zarvo.com"},
        // What the user typed stays as typed, whatever it looks like.
        {"an ampersand mark typed", "&0; &1; http://a.test", "&0; &1; " + url("http://a.test")},
        {"a link inside a longer one, and alone", "http://a.test/x/http://a.test http://a.test",
         url("http://a.test/x/http://a.test") + " " + url("http://a.test")},
        {"an emoticon object stays whole",
         "[obj type=\"emoticon\" value=\"[/ab]\" width=p1 height=0 ] http://a.test",
         "[obj type=\"emoticon\" value=\"[/ab]\" width=p1 height=0 ] " + url("http://a.test")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manager.decodeHtmlUrlForText(c.typed), c.sent) << c.name;
    }
}

// Commas, full stops and closing brackets that end a sentence end the link, but a bracket pair
// inside the path is kept. Dotted version numbers and file names are not links.
TEST(LinkDetectorTest, SentencePunctuationEndsALink)
{
    EXPECT_EQ(LinkDetector::links("see http://a.test/x, then (http://b.test/y)."),
              (std::vector<std::string>{"http://a.test/x", "http://b.test/y"}));
    EXPECT_EQ(LinkDetector::links("http://a.test/wiki/A_(b)"), (std::vector<std::string>{"http://a.test/wiki/A_(b)"}));
    EXPECT_TRUE(LinkDetector::links("version 1.2.3 and file.txt").empty());
}

struct CopyCase {
    const char* name;
    std::string body;
    std::string copied;
};

// decodeToTextByMessage turns an image object into a fixed image placeholder and a url object into
// its bare link. A known emoticon becomes its tip name in brackets, and an unknown one a generic
// placeholder. Other object types pass through unchanged, and tag and attribute names match
// whatever their case.
TEST_F(EmotionTest, MarkupBodiesCopyAsPlainText)
{
    EmotionManager& manager = startedManager();
    const std::string smile = "[obj type=\"emoticon\" value=\"[/smile]\" width=EmojiOne height=0 ]";
    const std::vector<CopyCase> cases = {
        {"image, emoticon and link among text",
         "a[obj type=\"image\" value=\"http://f.test/1.jpg\"]b" + smile + "c[obj type=\"url\" value=\"http://a.test\"]d",
         "a[图片]b[微笑]c" + std::string("http://a.test") + "d"},
        {"the same object twice", smile + smile, "[微笑][微笑]"},
        {"other types stay", "x[obj type=\"atStrType\" value=\"@bob\"]y", "x[obj type=\"atStrType\" value=\"@bob\"]y"},
        {"an unknown emoticon", "[obj type=\"emoticon\" value=\"[/nope]\" width=EmojiOne height=0 ]", "[表情]"},
        {"case aside", "[OBJ TYPE=\"image\" VALUE=\"x\"]", "[图片]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manager.decodeToTextByMessage(c.body), c.copied) << c.name;
    }
    // After a restart no index was parsed: the tip comes from the records.
    EmotionManager& again = makeManager();
    again.runStartupJob();
    EXPECT_EQ(again.decodeToTextByMessage("x" + smile), "x[微笑]");
}

}  // namespace

#include "general/markup/MarkupParser.h"
#include "general/markup/MarkupServices.h"
#include "input/emotion/EmotionMarkupLookup.h"

namespace {

// Once the manager is installed as the global markup emoticon lookup, parsing draws the stored
// emoticon from its @2x file and puts a fallback character where the image is missing. It then
// fetches the missing image in the background and announces it for the message id, so a second
// parse finds both images.
TEST_F(EmotionTest, MessageMarkupDrawsStoredEmoticonsAndFetchesMissingOnes)
{
    EmotionManager& manager = startedManager();
    MarkupServices::setEmotions(std::make_shared<EmotionMarkupLookup>(manager));
    // The guard's destructor clears the global lookup even when an ASSERT returns early, so later
    // tests never see a lookup bound to a destroyed manager.
    struct Uninstall {
        ~Uninstall() { MarkupServices::setEmotions(nullptr); }
    } uninstall;
    const std::string png = inputtest::pngBytes(Qt::green, 40);
    endpoints_.addImage("p9", "new", png);

    MarkupParser parser;
    MessageFacts message;
    message.messageId = "m-42";
    message.messageDirection = 1;
    message.message = "hi [obj type=\"emoticon\" value=\"[/smile]\" width=EmojiOne height=0 ] and "
                      "[obj type=\"emoticon\" value=\"[/new]\" width=p9 height=0 ]";
    QString shown;
    parser.attrStringFromMarkupAddtion(message, [&](const AttributedString& text, const std::vector<LinkResult>&) {
        shown = text.string();
    });
    ASSERT_EQ(parser.images().size(), 1u);
    EXPECT_EQ(parser.images()[0].fileName, QString::fromStdString(resourceFolder() + "/EmojiOne/EmojiOne/e_1f642@2x.png"));
    EXPECT_TRUE(parser.images()[0].emotion);
    EXPECT_TRUE(shown.contains(MarkupParser::kEmoticonFallback)) << "the missing one shows the placeholder";

    // The missing image is fetched, saved and announced for this message.
    ASSERT_TRUE(service_.waitForRequests(EmoticonEndpoints::imagePath(std::string("p9"), "new"), 1));
    ASSERT_TRUE(inputtest::runMainUntil([&] { return !notes_.empty(); }));
    EXPECT_EQ(notes_, std::vector<std::string>{"kNotificationEmotionImageDidLoad m-42"});
    MarkupParser again;
    again.attrStringFromMarkupAddtion(message, [](const AttributedString&, const std::vector<LinkResult>&) {});
    EXPECT_EQ(again.images().size(), 2u);
}

}  // namespace
