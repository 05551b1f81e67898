/*
 * Checks which links and phone numbers DataDetector finds, and where each one ends. detect runs a
 * detector for the given type mask and reduces each LinkResult to its matched text, its URL as a
 * string (empty when it has none) and whether it is a phone number. Found gets equality and
 * PrintTo so gtest can compare whole result lists from a table and print any mismatch readably.
 */
#include "general/markup/DataDetector.h"

#include <gtest/gtest.h>

namespace {

struct Found {
    std::string text;
    std::string url;
    bool phone;
    bool operator==(const Found& o) const { return text == o.text && url == o.url && phone == o.phone; }
};

void PrintTo(const Found& f, std::ostream* os)
{
    *os << "{" << f.text << ", " << f.url << (f.phone ? ", phone" : "") << "}";
}

// By default both links and phone numbers are detected, as a label does.
std::vector<Found> detect(const QString& text, uint64_t types = TextCheckingType::kLink | TextCheckingType::kPhoneNumber)
{
    std::vector<Found> out;
    for (const LinkResult& r : DataDetector(types).matchesInString(text)) {
        // A result can carry no URL, so an empty string stands for that case.
        out.push_back({text.mid(r.location, r.length).toStdString(), r.url ? r.url->toString().toStdString() : "",
                       r.resultType == TextCheckingType::kPhoneNumber});
    }
    return out;
}

TEST(DataDetector, LinksAndPhoneNumbersInText)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<Found> found;
    };
    const Case cases[] = {
        {"address with scheme", "see https://zarvo.example/a?b=1.", {{"https://zarvo.example/a?b=1", "https://zarvo.example/a?b=1", false}}},
        {"www address", "去 www.zarvo.cn/x 看看", {{"www.zarvo.cn/x", "http://www.zarvo.cn/x", false}}},
        {"bare domain", "mail.zarvo.com works", {{"mail.zarvo.com", "http://mail.zarvo.com", false}}},
        {"mail address", "write to bob@zarvo.example", {{"bob@zarvo.example", "mailto:bob@zarvo.example", false}}},
        {"mobile number between Chinese", "电话13812345678谢谢", {{"13812345678", "tel:13812345678", true}}},
        {"grouped number", "call +86 138-1234-5678 now", {{"+86 138-1234-5678", "tel:+8613812345678", true}}},
        {"short numbers are no phone", "room 12345 at 10:30", {}},
        {"digits inside an address are not a phone", "http://zarvo.example/12345678", {{"http://zarvo.example/12345678", "http://zarvo.example/12345678", false}}},
        {"closing Chinese punctuation is left out", "链接http://zarvo.example/a，好", {{"http://zarvo.example/a", "http://zarvo.example/a", false}}},
        {"a bracket the address opened stays", "(see http://zarvo.example/A_(b))", {{"http://zarvo.example/A_(b)", "http://zarvo.example/A_(b)", false}}},
        {"plain words", "nothing here.", {}},
    };
    // Each table row lists every match in order. An empty list means nothing may be found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detect(QString::fromUtf8(c.text)), c.found);
    }
}

TEST(DataDetector, OnlyTheAskedTypes)
{
    const QString text = "www.zarvo.cn 13812345678";
    EXPECT_EQ(detect(text, TextCheckingType::kLink).size(), 1u);
    EXPECT_EQ(detect(text, TextCheckingType::kPhoneNumber).size(), 1u);
    // A mask of 0 asks for nothing, so even clear matches are not reported.
    EXPECT_TRUE(detect(text, 0).empty());
}

}  // namespace
