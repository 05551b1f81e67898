/*
 * Searches rows by name or pinyin. Missing pinyin is added to the caller's rows as it goes, while
 * the returned copies lack it.
 */
#include "contacts/common/PinyinRowSearch.h"

#include "im/payloads/PayloadJson.h"

#include "base/PinyinConverter.h"

std::vector<base::Value> PinyinRowSearch::search(std::vector<base::Value>& rows, const QString& text) {
    std::vector<base::Value> found;
    if (text.isEmpty()) return found;
    for (auto& row : rows) {
        // Rows that are not objects are skipped.
        if (!row.is_object()) continue;
        // The copy is taken before pinyin is added, and erase also drops a pinyin the row already
        // had, so no result carries the key.
        base::Value original = row;
        if (!row.contains("pinyin")) row["pinyin"] = base::PinyinConverter::toPinyin(PayloadJson::text(row, "Name"));
        original.erase("pinyin");
        const QString pinyin = QString::fromStdString(PayloadJson::text(row, "pinyin"));
        const QString name = QString::fromStdString(PayloadJson::text(row, "Name"));
        if (pinyin.contains(text, Qt::CaseInsensitive) || name.contains(text, Qt::CaseInsensitive))
            found.push_back(std::move(original));
    }
    return found;
}
