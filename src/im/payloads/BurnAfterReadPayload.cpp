/*
 * Reads and writes the burn-after-read extend information. It records whether msgType arrived as a
 * JSON string, so that toJson writes it back in the same form.
 */
#include "im/payloads/BurnAfterReadPayload.h"

#include "im/payloads/MessageTypes.h"
#include "im/payloads/PayloadJson.h"

BurnAfterReadPayload BurnAfterReadPayload::fromJson(const std::string& text) {
    const base::Value o = PayloadJson::parseObject(text);
    BurnAfterReadPayload p;
    p.msgType = static_cast<int32_t>(PayloadJson::integer(o, "msgType"));
    // Records only the JSON kind of msgType; the numeric value itself comes from
    // PayloadJson::integer on the line above.
    p.msgTypeAsText = o.contains("msgType") && o["msgType"].is_string();
    p.descStr = PayloadJson::text(o, "descStr");
    p.message = PayloadJson::text(o, "message");
    return p;
}

std::string BurnAfterReadPayload::toJson() const {
    base::Value o = base::Value::object();
    // The text form writes the image type as "3", and any other payload keeps a JSON number.
    if (msgTypeAsText) o["msgType"] = std::to_string(msgType);
    else o["msgType"] = msgType;
    o["descStr"] = descStr;
    o["message"] = message;
    return PayloadJson::write(o);
}

BurnAfterReadPayload BurnAfterReadPayload::forImage(const std::string& imageMarkup,
                                                    const std::string& absoluteUrl) {
    BurnAfterReadPayload p;
    // The image form is the one case whose inner type travels as a string.
    p.msgType = kMessageTypeImage;
    p.msgTypeAsText = true;
    p.descStr = absoluteUrl;
    p.message = imageMarkup;
    return p;
}
