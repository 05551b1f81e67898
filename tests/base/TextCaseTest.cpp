#include "base/TextCase.h"

#include <gtest/gtest.h>

namespace {

using base::TextCase;

TEST(TextCaseTest, LowercasesByUnicodeRules) {
    struct Case {
        const char* text;
        const char* lower;
    };
    const Case cases[] = {
        {"Alice", "alice"},
        {"Bob@Example.COM", "bob@example.com"},
        {"ÄLICE", "älice"},
        {"ÉLODIE Müller", "élodie müller"},
        {"ПЁТР", "пётр"},
        {"ΟΔΥΣΣΕΥΣ", "οδυσσευς"},  // the final sigma takes its final form
        {"ＡＢＣ", "ａｂｃ"},           // full-width letters
        {"张三", "张三"},               // no case: unchanged
        {"İ", "i\xCC\x87"},          // one letter to two code points, whatever the machine's language
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TextCase::lowercase(c.text), c.lower) << c.text;
}

TEST(TextCaseTest, TextThatIsNotUtf8KeepsItsBytes) {
    EXPECT_EQ(TextCase::lowercase(std::string("AB\xFF\xFEZ")), std::string("ab\xFF\xFEz"));
    EXPECT_EQ(TextCase::lowercase(std::string("A\0B", 3)), std::string("a\0b", 3));
}

}  // namespace
