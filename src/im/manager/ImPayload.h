#pragma once
#include "base/Value.h"
#include "im/payloads/PayloadJson.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

// Reading the loosely typed dictionaries the XMPP layer, the store and the
// service hand over: a missing key or a value of another kind reads as empty
// or 0.
namespace ImPayload {

// A text member; numbers and other values give their JSON text.
inline std::string text(const base::Value& dic, const char* key) {
    if (dic.is_object()) {
        auto it = dic.find(key);
        if (it != dic.end() && it->is_structured()) return it->dump();
    }
    return PayloadJson::text(dic, key);
}

// An integer member; a text of digits counts.
inline int64_t integer(const base::Value& dic, const char* key) { return PayloadJson::integer(dic, key); }

inline std::string lowerCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "%@" in `pattern` replaced by `value`.
inline std::string format(const char* pattern, const std::string& value) {
    std::string out = pattern;
    auto at = out.find("%@");
    if (at != std::string::npos) out.replace(at, 2, value);
    return out;
}

// The part of a jid before the first at sign.
inline std::string userPart(const std::string& jid) { return jid.substr(0, jid.find('@')); }

}  // namespace ImPayload
