/*
 * Reads single members of message payloads leniently and writes payloads compactly. parseObject
 * turns any text into an object; text, integer and number each look up one member and give an
 * empty string or 0 where it is missing or of an unusable kind, never failing.
 */
#include "im/payloads/PayloadJson.h"

#include <cmath>

namespace PayloadJson {

base::Value parseObject(const std::string& text) {
    // Without exceptions, bad text comes back discarded rather than throwing, and an array or
    // scalar is replaced by the empty object too.
    base::Value value = base::Value::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return base::Value::object();
    return value;
}

std::string write(const base::Value& object) {
    return object.dump(-1, ' ', false, base::Value::error_handler_t::replace);
}

std::string text(const base::Value& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    // Numbers and booleans give their JSON text: 5 gives "5", true gives "true"; arrays and
    // objects give empty.
    if (it->is_number() || it->is_boolean()) return it->dump();
    return {};
}

int64_t integer(const base::Value& object, const char* key) {
    if (!object.is_object()) return 0;
    auto it = object.find(key);
    if (it == object.end()) return 0;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // Truncates toward zero, so 3.9 gives 3 and -2.5 gives -2; a non-finite value gives 0.
        return std::isfinite(d) ? static_cast<int64_t>(d) : 0;
    }
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    if (it->is_string()) {
        try {
            // stoll reads a leading number, so "12px" gives 12; a text without digits, or one out
            // of range, throws and gives 0.
            return std::stoll(it->get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

double number(const base::Value& object, const char* key) {
    if (!object.is_object()) return 0;
    auto it = object.find(key);
    if (it == object.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        try {
            return std::stod(it->get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

const std::string& payloadText(const std::string& message, const std::string& extendInformation) {
    // Returns a reference to one of the arguments, so both must outlive the result.
    return extendInformation.empty() ? message : extendInformation;
}

}  // namespace PayloadJson
