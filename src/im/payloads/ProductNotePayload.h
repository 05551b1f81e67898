#pragma once
#include "base/Value.h"

#include <string>

// A customer-service product note (type -11), in the text: {"bu": the
// business line, "type": the note type, "url": the product page, "ip",
// "data": the product dictionary as in a product card}.
struct ProductNotePayload {
    std::string bu;
    std::string type;
    std::string url;
    std::string ip;
    base::Value product = base::Value::object();

    static ProductNotePayload fromJson(const std::string& text);
    std::string toJson() const;
};
