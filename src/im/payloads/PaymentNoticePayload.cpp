/*
 * Reads and writes the payment notice JSON, filling a missing kind from the message type so a
 * notice always has one; toJson writes all five members, the filled kind included.
 */
#include "im/payloads/PaymentNoticePayload.h"

#include "im/payloads/MessageTypes.h"
#include "im/payloads/PayloadJson.h"

PaymentNoticePayload PaymentNoticePayload::fromJson(const std::string& text, int32_t messageType) {
    const base::Value o = PayloadJson::parseObject(text);
    PaymentNoticePayload p;
    p.openUser = PayloadJson::text(o, "Open_User");
    p.typestr = PayloadJson::text(o, "Typestr");
    // An absent, null or empty Typestr all fall back to the type's default.
    if (p.typestr.empty()) p.typestr = defaultKind(messageType);
    p.balance = PayloadJson::integer(o, "Balance");
    p.url = PayloadJson::text(o, "Url");
    p.fromUser = PayloadJson::text(o, "From_User");
    return p;
}

std::string PaymentNoticePayload::toJson() const {
    base::Value o = base::Value::object();
    o["Open_User"] = openUser;
    o["Typestr"] = typestr;
    o["Balance"] = balance;
    o["Url"] = url;
    o["From_User"] = fromUser;
    return PayloadJson::write(o);
}

std::string PaymentNoticePayload::defaultKind(int32_t messageType) {
    // Any type other than the collection-paid one gets the red-packet kind.
    return messageType == kMessageTypeCollectionPaid ? "AA收款" : "红包";
}
