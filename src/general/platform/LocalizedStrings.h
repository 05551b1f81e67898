#pragma once
#include <map>
#include <string>

// The application's main string table: the texts shown for localization
// keys. A key without an entry shows as the key itself.
class LocalizedStrings {
public:
    using Table = std::map<std::string, std::string>;

    // The text of `key` in the current table, or the key itself.
    static std::string text(const std::string& key);

    // Replaces the table (another language, or none in tests).
    static void setTable(Table table);
    // Back to the built-in table.
    static void reset();
    static const Table& builtIn();
};
