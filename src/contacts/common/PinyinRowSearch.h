#pragma once
#include "base/Value.h"

#include <QString>

#include <vector>

// The name search of the friend and group lists: a row matches when the
// pinyin of its "Name" or the name itself contains the text, either without
// regard to case. Each row's pinyin is made once, the first time a search
// needs it, and kept in the row under "pinyin".
class PinyinRowSearch {
public:
    PinyinRowSearch() = delete;

    // The matching rows as they were before their pinyin was added; an empty
    // text matches nothing. `rows` gains the pinyin it lacked.
    static std::vector<base::Value> search(std::vector<base::Value>& rows, const QString& text);
};
