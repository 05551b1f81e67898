/*
 * Looks a key up in the localized string table. When the table echoes the key back, it falls back
 * to fixed wording for two keys, or to the key itself.
 */
#include "media/platform/MediaTexts.h"

#include "general/platform/LocalizedStrings.h"

#include <cstring>

QString MediaTexts::text(const char* key) {
    const std::string found = LocalizedStrings::text(key);
    // A result equal to the key means the table has no entry for it.
    if (found != key) return QString::fromStdString(found);
    if (std::strcmp(key, "common_save") == 0) return QString::fromUtf8("保存");
    if (std::strcmp(key, "common_send") == 0) return QString::fromUtf8("发送");
    return QString::fromUtf8(key);
}
