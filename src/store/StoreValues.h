#pragma once
#include "base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DataReader;

// Small conversions shared by the store operations: required and optional
// values of input dictionaries, texts as NSString-style numbers, row
// dictionaries from a cursor, IN-list placeholders and date texts.
class StoreValues {
public:
    // The dictionary's value for the key; throws StoreError when it is absent
    // or null (ends the store call, which is then rolled back).
    static const base::Value& required(const base::Value& dict, const std::string& key);
    // The dictionary's value for the key, or null.
    static base::Value optional(const base::Value& dict, const std::string& key);
    // A non-empty text of the dictionary, or null (absent, empty or not text).
    static base::Value nonEmptyText(const base::Value& dict, const std::string& key);
    // The text, or null when absent.
    static base::Value text(const std::optional<std::string>& value);
    // Throws StoreError when the text is absent.
    static const std::string& requiredText(const std::optional<std::string>& value,
                                           const char* what);

    // A value as text the way it is formatted into a string: texts as they
    // are, numbers in decimal, booleans "1"/"0"; "" for null.
    static std::string textOf(const base::Value& value);
    // A number, or the leading integer of a text; 0 otherwise.
    static int64_t integerOf(const base::Value& value);
    // A number, or the leading decimal of a text; 0 otherwise.
    static double doubleOf(const base::Value& value);
    // The leading integer of a text (optional blanks and sign, then digits).
    static int64_t leadingInteger(std::string_view text);

    // "yyyy-MM-dd HH:mm:ss +0000" of a time in seconds since 1970 (UTC).
    static std::string dateDescription(double seconds);
    // "?, ?, ..." with n placeholders.
    static std::string placeholders(size_t n);

    // One row of the cursor as a dictionary: column i under keys[i]; NULL
    // columns and empty keys leave no entry. The non-empty keys are distinct.
    static base::Value rowFromReader(DataReader& reader, const std::vector<std::string>& keys);
    // Whether the text begins with the prefix; false for an empty prefix.
    static bool hasPrefix(const std::string& text, const std::string& prefix);
};
