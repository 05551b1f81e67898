#include "base/PinyinConverter.h"

#include <gtest/gtest.h>

namespace {

// Group names as people type them: Chinese, Latin, mixed, with blanks and
// marks; the result is what a Latin search text is looked for in.
TEST(PinyinConverterTest, ChineseNamesBecomePlainLowerCaseLetters) {
    struct Case {
        const char* name;
        const char* pinyin;
    } cases[] = {
        {"张伟", "zhangwei"},          {"产品讨论组", "chanpintaolunzu"}, {"产品Team", "chanpinteam"},
        {"Customer Service", "customerservice"}, {"研发部-2组", "yanfabu2zu"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(base::PinyinConverter::toPinyin(c.name), c.pinyin) << c.name;
}

}  // namespace
