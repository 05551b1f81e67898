/*
 * Reads and writes a product note: four text members plus the product dictionary, which toJson
 * always writes, even when it is empty.
 */
#include "im/payloads/ProductNotePayload.h"

#include "im/payloads/PayloadJson.h"

ProductNotePayload ProductNotePayload::fromJson(const std::string& text) {
    const base::Value o = PayloadJson::parseObject(text);
    ProductNotePayload p;
    p.bu = PayloadJson::text(o, "bu");
    p.type = PayloadJson::text(o, "type");
    p.url = PayloadJson::text(o, "url");
    p.ip = PayloadJson::text(o, "ip");
    auto it = o.find("data");
    // Only an object is kept as the product; anything else leaves it empty.
    if (it != o.end() && it->is_object()) p.product = *it;
    return p;
}

std::string ProductNotePayload::toJson() const {
    base::Value o = base::Value::object();
    o["bu"] = bu;
    o["type"] = type;
    o["url"] = url;
    o["ip"] = ip;
    o["data"] = product;
    return PayloadJson::write(o);
}
