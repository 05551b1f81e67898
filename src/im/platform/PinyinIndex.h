#pragma once
#include <string>

// The search index of a Chinese name: its pinyin in lower-case ASCII letters
// without tones or blanks ("机器人" gives "jiqiren"); letters and digits of
// other scripts come through as ASCII where they have a form, anything else
// is left out. ICU's Han-to-Latin transliteration.
class PinyinIndex {
public:
    static std::string of(const std::string& text);
};
