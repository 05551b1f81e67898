#pragma once
#include <string>

namespace base {

// Chinese names in plain Latin letters, for search indexes and name search:
// each Han character becomes its pinyin (ICU's Han-Latin transliteration,
// tone marks dropped), syllables joined without blanks, in lower case; other
// characters pass as they are (letters lower-cased, marks dropped).
// "张伟" -> "zhangwei", "产品Team" -> "chanpinteam". Any thread.
class PinyinConverter {
public:
    static std::string toPinyin(const std::string& utf8);
};

}  // namespace base
