/*
 * Reads and writes the two text members of a location share invitation; missing members read as
 * empty.
 */
#include "im/payloads/ShareLocationPayload.h"

#include "im/payloads/PayloadJson.h"

ShareLocationPayload ShareLocationPayload::fromJson(const std::string& text) {
    const base::Value o = PayloadJson::parseObject(text);
    return {PayloadJson::text(o, "shareId"), PayloadJson::text(o, "fromId")};
}

std::string ShareLocationPayload::toJson() const {
    base::Value o = base::Value::object();
    o["shareId"] = shareId;
    o["fromId"] = fromId;
    return PayloadJson::write(o);
}
