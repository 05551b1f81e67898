/*
 * Reads and writes a contact card's {userId} extend information, and builds the plain text shown
 * to clients without cards.
 */
#include "im/payloads/ContactCardPayload.h"

#include "im/payloads/PayloadJson.h"

ContactCardPayload ContactCardPayload::fromJson(const std::string& text) {
    return {PayloadJson::text(PayloadJson::parseObject(text), "userId")};
}

std::string ContactCardPayload::toJson() const {
    base::Value o = base::Value::object();
    o["userId"] = userId;
    return PayloadJson::write(o);
}

// Name and department go in unchanged, so empty ones leave their labels with nothing after them.
std::string ContactCardPayload::text(const std::string& name, const std::string& department) {
    return "分享名片：\n昵称：" + name + "\n部门：" + department;
}
