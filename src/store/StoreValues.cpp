/*
 * Conversion helpers for store code, all static and without shared state. Dictionary look-ups
 * split into required keys, which throw StoreError, and optional ones, which yield null. Among the
 * scalar converters, integerOf hands strings to leadingInteger, and doubleOf hands values that are
 * neither float nor text to integerOf. The remaining helpers build SQL placeholder lists, UTC date
 * texts, and row dictionaries read column by column from a DataReader.
 */
#include "store/StoreValues.h"

#include "store/DataReader.h"
#include "store/StoreError.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

const base::Value& StoreValues::required(const base::Value& dict, const std::string& key) {
    if (dict.is_object()) {
        auto it = dict.find(key);
        // A key that is present but holds null counts as absent, and so does any key of a value
        // that is not an object.
        if (it != dict.end() && !it->is_null()) return *it;
    }
    throw StoreError("required value \"" + key + "\" is absent");
}

base::Value StoreValues::optional(const base::Value& dict, const std::string& key) {
    if (!dict.is_object()) return nullptr;
    auto it = dict.find(key);
    return it == dict.end() ? base::Value() : *it;
}

base::Value StoreValues::nonEmptyText(const base::Value& dict, const std::string& key) {
    base::Value value = optional(dict, key);
    // Only the length is checked, so a text of blanks passes.
    if (value.is_string() && !value.get_ref<const std::string&>().empty()) return value;
    return nullptr;
}

base::Value StoreValues::text(const std::optional<std::string>& value) {
    return value ? base::Value(*value) : base::Value();
}

const std::string& StoreValues::requiredText(const std::optional<std::string>& value,
                                             const char* what) {
    if (!value) throw StoreError(std::string("required value \"") + what + "\" is absent");
    return *value;
}

std::string StoreValues::textOf(const base::Value& value) {
    switch (value.type()) {
    case base::Value::value_t::string:
        return value.get<std::string>();
    case base::Value::value_t::number_integer:
        return std::to_string(value.get<int64_t>());
    case base::Value::value_t::number_unsigned:
        return std::to_string(value.get<uint64_t>());
    case base::Value::value_t::number_float: {
        char buffer[64];
        // Seventeen significant digits read back to the same double, so 0.1 becomes
        // "0.10000000000000001".
        std::snprintf(buffer, sizeof buffer, "%.17g", value.get<double>());
        return buffer;
    }
    case base::Value::value_t::boolean:
        return value.get<bool>() ? "1" : "0";
    case base::Value::value_t::null:
        return {};
    default:
        // Arrays, objects and binary values come out as compact JSON, with bad UTF-8 replaced
        // rather than thrown.
        return value.dump(-1, ' ', false, base::Value::error_handler_t::replace);
    }
}

int64_t StoreValues::leadingInteger(std::string_view text) {
    // Only space, tab and newline are skipped: "  -12ab" gives -12, while "abc" and "" give 0.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t result = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        int digit = text[i++] - '0';
        // Stops before result * 10 + digit could pass INT64_MAX and saturates instead. For
        // "-9223372036854775808" the last digit 8 meets result 922337203685477580, which exceeds
        // (INT64_MAX - 8) / 10 = 922337203685477579, so INT64_MIN comes back.
        if (result > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
        result = result * 10 + digit;
    }
    return negative ? -result : result;
}

int64_t StoreValues::integerOf(const base::Value& value) {
    switch (value.type()) {
    case base::Value::value_t::number_integer:
        return value.get<int64_t>();
    case base::Value::value_t::number_unsigned:
        return static_cast<int64_t>(value.get<uint64_t>());
    case base::Value::value_t::number_float:
        // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int64_t>(value.get<double>());
    case base::Value::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case base::Value::value_t::string:
        return leadingInteger(value.get_ref<const std::string&>());
    default:
        return 0;
    }
}

double StoreValues::doubleOf(const base::Value& value) {
    if (value.is_number_float()) return value.get<double>();
    // strtod reads the leading decimal and ignores the rest: "3.5kg" gives 3.5 and "kg" gives 0.
    if (value.is_string()) return std::strtod(value.get_ref<const std::string&>().c_str(), nullptr);
    return static_cast<double>(integerOf(value));
}

std::string StoreValues::dateDescription(double seconds) {
    // Flooring rather than truncating keeps times before 1970 in the right second: -0.5 becomes
    // -1, the last second before 1970.
    std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm parts{};
    gmtime_r(&whole, &parts);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return buffer;
}

std::string StoreValues::placeholders(size_t n) {
    std::string text;
    text.reserve(n * 3);
    // n = 3 gives "?, ?, ?"; n = 0 gives an empty text.
    for (size_t i = 0; i < n; ++i) text += i ? ", ?" : "?";
    return text;
}

base::Value StoreValues::rowFromReader(DataReader& reader, const std::vector<std::string>& keys) {
    base::Value row = base::Value::object();
    // The keys of one query are distinct, so each entry is appended as it
    // stands: no search of the keys before it, one allocation for all.
    auto& entries = row.get_ref<base::Value::object_t&>();
    entries.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        // Skipping a column does not shift the others: column i stays paired with keys[i].
        if (keys[i].empty()) continue;
        base::Value value = reader.objectForColumnIndex(static_cast<unsigned>(i));
        // A NULL column leaves its key out, so readers see absence rather than a null entry.
        if (!value.is_null()) entries.emplace_back(keys[i], std::move(value));
    }
    return row;
}

bool StoreValues::hasPrefix(const std::string& text, const std::string& prefix) {
    // A prefix longer than the text makes compare report a difference, so the result is false.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}
