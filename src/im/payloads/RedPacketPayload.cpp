/*
 * Reads and writes red-packet payloads, and reads the Base64 content handed over by the red-packet
 * page.
 */
#include "im/payloads/RedPacketPayload.h"

#include "im/payloads/PayloadJson.h"

#include "base/Base64.h"

RedPacketPayload RedPacketPayload::fromJson(const std::string& text) {
    const base::Value o = PayloadJson::parseObject(text);
    return {PayloadJson::text(o, "typestr"), PayloadJson::text(o, "type"), PayloadJson::text(o, "url")};
}

std::optional<RedPacketPayload> RedPacketPayload::fromPageContent(const std::string& content) {
    const auto json = base::Base64::decode(content);
    if (!json) return std::nullopt;
    const base::Value o = base::Value::parse(*json, nullptr, false);
    // Checked here because fromJson would turn bad JSON into an empty payload rather than nothing;
    // the text is then parsed a second time by fromJson.
    if (o.is_discarded() || !o.is_object()) return std::nullopt;
    return fromJson(*json);
}

std::string RedPacketPayload::toJson() const {
    base::Value o = base::Value::object();
    o["typestr"] = typestr;
    o["type"] = type;
    o["url"] = url;
    return PayloadJson::write(o);
}
