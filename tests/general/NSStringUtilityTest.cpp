/*
 * Tests text helpers: query-text parsing into dictionaries, URL decoding, MD5 and cache-name
 * hashing, a dictionary setter that skips missing values, and measuring text with a Qt font. The
 * two query parsers share one table of cases, so each text shows where
 * dictionaryFromQueryComponents and dictionaryFromParamComponents part ways. The measuring tests
 * compare the one-line, width-limited and size-limited overloads of sizeWithFontCompatible with
 * Qt's own font metrics and with each other, and check that worker threads get the same sizes as
 * the main thread.
 */
#include "general/categories/NSMutableDictionarySafe.h"
#include "general/categories/NSStringUtility.h"

#include <QFont>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <vector>

namespace {

using Dictionary = NSStringUtility::Dictionary;

TEST(QueryTexts, BothDictionaries)
{
    struct Case {
        const char* text;
        Dictionary query;
        Dictionary param;
    };
    // Duplicate keys keep the first value in both parsers. A pair without '=' is dropped by the
    // query parser but kept with an empty value by the param parser; a pair with two '=' gives the
    // query parser its first value and is dropped by the param parser. An escape that is cut
    // short, not hex or not UTF-8 drops its pair. Splitting on '&' and '=' comes before decoding,
    // so an encoded '=' or '?' stays inside the value. The empty text and an empty part between
    // '&&' become an empty key with an empty value in the param parser only.
    const Case cases[] = {
        {"id=12&type=1&id=99", {{"id", "12"}, {"type", "1"}}, {{"id", "12"}, {"type", "1"}}},
        {"a&b=2", {{"b", "2"}}, {{"a", ""}, {"b", "2"}}},
        {"x=1=2", {{"x", "1"}}, {}},
        {"name=a+b%20c", {{"name", "a b c"}}, {{"name", "a b c"}}},
        {"k=%ZZ", {}, {}},
        {"k=%4", {}, {}},
        {"%E4%BD%A0=%E5%A5%BD", {{"你", "好"}}, {{"你", "好"}}},
        // Escapes of bytes that are no UTF-8 do not decode either.
        {"bad=%FF&ok=1", {{"ok", "1"}}, {{"ok", "1"}}},
        {"", {}, {{"", ""}}},
        {"a=1&&b=2", {{"a", "1"}, {"b", "2"}}, {{"a", "1"}, {"", ""}, {"b", "2"}}},
        {"=v", {{"", "v"}}, {{"", "v"}}},
        {"url=http%3A%2F%2Fh%2Fp%3Fq%3D1", {{"url", "http://h/p?q=1"}}, {{"url", "http://h/p?q=1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSStringUtility::dictionaryFromQueryComponents(c.text), c.query);
        EXPECT_EQ(NSStringUtility::dictionaryFromParamComponents(c.text), c.param);
    }
}

TEST(QueryTexts, DecodingURLFormat)
{
    struct Case {
        const char* text;
        std::optional<std::string> decoded;
    };
    // '+' becomes a space while %2B gives a literal '+'; hex digits may be lower case. A lone or
    // short '%', a non-hex digit and bytes that do not form UTF-8 all give no result, while the
    // empty text decodes to itself.
    const Case cases[] = {
        {"a+b%20c", "a b c"},
        {"100%25", "100%"},
        {"%2B", "+"},
        {"%e4%bd%a0", "你"},
        {"%", std::nullopt},
        {"ab%2", std::nullopt},
        {"%G1", std::nullopt},
        {"%C3%28", std::nullopt},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSStringUtility::stringByDecodingURLFormat(c.text), c.decoded);
    }
}

TEST(TextTests, Md5AndSafety)
{
    // Digests are expected as upper-case hex.
    EXPECT_EQ(NSStringUtility::getMD5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(NSStringUtility::getMD5("The quick brown fox jumps over the lazy dog"),
              "9E107D9D372BB6826BD81D3542A419D6");
    EXPECT_EQ(NSStringUtility::getMD5("你好"), "7ECA689F0D3389D9DEA66AE112E5CFD7");
    // A text that is not UTF-8 hashes like the empty text.
    EXPECT_EQ(NSStringUtility::getMD5("\xFF\xFE"), NSStringUtility::getMD5(""));

    // An absent or empty text is not accepted; a single space is.
    EXPECT_FALSE(NSStringUtility::isStringSafe(std::nullopt));
    EXPECT_FALSE(NSStringUtility::isStringSafe(""));
    EXPECT_TRUE(NSStringUtility::isStringSafe(" "));
}

// The category's cache name is the resource cache's file name.
TEST(TextTests, CacheNameOfAnAddress)
{
    EXPECT_EQ(NSStringUtility::hashString("http://img.zarvo.com/group/a.jpg?id=7", "davido"),
              "12eee2e02f5b74c2b17b7208f904b66413486d84519c4d710eba606274e921d6");
    // An empty address or an empty second argument gives no name at all.
    EXPECT_FALSE(NSStringUtility::hashString("", "davido"));
    EXPECT_FALSE(NSStringUtility::hashString("http://img.zarvo.com/a.jpg", ""));
}

TEST(TextTests, SafeSetterKeepsWhatIsThereOnMissingValues)
{
    base::Value dictionary = {{"k", "old"}};
    // A null value or an absent key leaves the existing entry untouched.
    NSMutableDictionarySafe::setSafeObject(dictionary, nullptr, "k");
    NSMutableDictionarySafe::setSafeObject(dictionary, "v", std::nullopt);
    EXPECT_EQ(dictionary, (base::Value{{"k", "old"}}));
    NSMutableDictionarySafe::setSafeObject(dictionary, "new", "k");
    // Zero is stored like any other value and is not taken for a missing one.
    NSMutableDictionarySafe::setSafeObject(dictionary, 0, "zero");
    EXPECT_EQ(dictionary, (base::Value{{"k", "new"}, {"zero", 0}}));
}

class TextMeasure : public ::testing::Test {
protected:
    using Mode = NSStringUtility::LineBreakMode;

    TextMeasure()
    {
        // A fixed family and pixel size keep the expected sizes from depending on the default
        // font.
        font_.setFamily("DejaVu Sans");
        font_.setPixelSize(14);
    }

    QSizeF oneLine(const std::string& text) const { return NSStringUtility::sizeWithFontCompatible(text, font_); }

    QFont font_;
};

bool whole(QSizeF size)
{
    // True only when both width and height are already whole numbers.
    return size.width() == std::ceil(size.width()) && size.height() == std::ceil(size.height());
}

TEST_F(TextMeasure, OneLineIsRaisedToWholePoints)
{
    for (const char* text : {"Hello, world", "你好，世界", "mixed 混合 text"}) {
        SCOPED_TRACE(text);
        QSizeF size = oneLine(text);
        EXPECT_TRUE(whole(size));
        const double advance = QFontMetricsF(font_).horizontalAdvance(QString::fromUtf8(text));
        // The rounded width stays within 3 of Qt's own advance, and the height stays between one
        // and two times the 14 px size.
        EXPECT_NEAR(size.width(), advance, 3);
        EXPECT_GE(size.height(), 14);
        EXPECT_LT(size.height(), 2 * 14);
    }
    EXPECT_GT(oneLine("a longer line of text").width(), oneLine("short").width());
    // A line break starts a second line.
    EXPECT_NEAR(oneLine("one\ntwo").height(), 2 * oneLine("one").height(), 1);
    EXPECT_EQ(oneLine("one\ntwo").width(), oneLine("one").width());
    // The empty text has no width.
    EXPECT_EQ(oneLine("").width(), 0);
}

TEST_F(TextMeasure, WidthLimitedLine)
{
    const std::string text = "a text that is far wider than the limit";
    const double height = oneLine(text).height();
    // Wider than the limit: exactly the limit.
    EXPECT_EQ(NSStringUtility::sizeWithFontCompatible(text, font_, 50.0, Mode::TruncatingTail), QSizeF(50, height));
    // Narrower: the measured width, not rounded; the line break mode changes nothing.
    QSizeF wide = NSStringUtility::sizeWithFontCompatible(text, font_, 2000.0, Mode::TruncatingTail);
    // Rounding up the limited width gives the one-line width, yet the limited width itself is left
    // fractional, unlike the one-line overload.
    EXPECT_EQ(std::ceil(wide.width()), oneLine(text).width());
    EXPECT_NE(wide.width(), std::ceil(wide.width()));
    EXPECT_EQ(wide.height(), height);
    // Clip and TruncatingTail give the same size when the text fits.
    EXPECT_EQ(NSStringUtility::sizeWithFontCompatible(text, font_, 2000.0, Mode::Clip), wide);
    // Exactly as wide as the text: the text's own width.
    EXPECT_EQ(NSStringUtility::sizeWithFontCompatible(text, font_, wide.width(), Mode::Clip), wide);
    // Only the first line of a text with line breaks.
    EXPECT_EQ(NSStringUtility::sizeWithFontCompatible("one\nlonger second line", font_, 2000.0, Mode::Clip).height(),
              oneLine("one").height());
}

TEST_F(TextMeasure, WrappedWithinASize)
{
    // A long text with no spaces in it.
    const std::string text = "这是一段比较长的中文文字，用来测试自动换行是否在给定的宽度之内完成。";
    const QSizeF single = oneLine(text);
    // Far taller than the text can wrap to, so a height of this value never limits the lines.
    const double unbounded = 100000;

    QSizeF wrapped = NSStringUtility::sizeWithFontCompatible(text, font_, QSizeF(100, unbounded), Mode::WordWrap);
    EXPECT_TRUE(whole(wrapped));
    EXPECT_LE(wrapped.width(), 100);
    // Line count read from the height; there must be at least as many lines as the one-line width
    // needs at 100 per line.
    const double lines = std::round(wrapped.height() / single.height());
    EXPECT_GE(lines, std::ceil(single.width() / 100));

    // Only whole lines that fit the height count.
    QSizeF twoLines =
        NSStringUtility::sizeWithFontCompatible(text, font_, QSizeF(100, 2.5 * single.height()), Mode::WordWrap);
    // A height of 2.5 lines holds only two whole lines; half a line holds none, which gives a size
    // of zero.
    EXPECT_NEAR(twoLines.height(), 2 * single.height(), 1);
    EXPECT_EQ(NSStringUtility::sizeWithFontCompatible(text, font_, QSizeF(100, 0.5 * single.height()), Mode::WordWrap),
              QSizeF(0, 0));

    // Wide enough for the text: one line, as measured on one line.
    EXPECT_EQ(NSStringUtility::sizeWithFontCompatible(text, font_, QSizeF(unbounded, unbounded), Mode::CharWrap),
              single);
    // Latin text breaks between words.
    const double twoWords = oneLine("alpha beta").width() + 1;
    // The limit is one more than the width of "alpha beta", so those two words share a line and
    // gamma goes to the next, giving two lines.
    QSizeF words = NSStringUtility::sizeWithFontCompatible("alpha beta gamma", font_,
                                                           QSizeF(twoWords, unbounded), Mode::WordWrap);
    EXPECT_NEAR(words.height(), 2 * oneLine("alpha").height(), 1);
    EXPECT_LE(words.width(), twoWords);
}

// Cells size their rows on background queues too.
TEST_F(TextMeasure, SameSizesOffTheMainThread)
{
    // Each text is measured by all three overloads, so every measuring path is run off the main
    // thread.
    const std::string texts[] = {"Hello, world", "你好，世界", "mixed 混合 text and a longer tail to wrap"};
    // The lambda reads font_ and texts by reference; the workers only read them.
    auto measure = [&] {
        std::vector<QSizeF> sizes;
        for (const std::string& text : texts) {
            sizes.push_back(oneLine(text));
            sizes.push_back(NSStringUtility::sizeWithFontCompatible(text, font_, 60.0, Mode::TruncatingTail));
            sizes.push_back(NSStringUtility::sizeWithFontCompatible(text, font_, QSizeF(80, 1000), Mode::WordWrap));
        }
        return sizes;
    };
    const std::vector<QSizeF> onMain = measure();
    std::vector<std::future<std::vector<QSizeF>>> workers;
    for (int i = 0; i < 4; ++i) {
        // std::launch::async runs each measure on a new thread instead of deferring it until get.
        workers.push_back(std::async(std::launch::async, measure));
    }
    for (auto& worker : workers) {
        // Every worker must reproduce the main thread's sizes exactly, not just closely.
        EXPECT_EQ(worker.get(), onMain);
    }
}

}  // namespace
