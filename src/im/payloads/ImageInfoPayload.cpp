/*
 * Converts the JSON text that other clients send for images to and from its five string fields.
 */
#include "im/payloads/ImageInfoPayload.h"

#include "im/payloads/PayloadJson.h"

ImageInfoPayload ImageInfoPayload::fromJson(const std::string& text) {
    const base::Value o = PayloadJson::parseObject(text);
    // Each field is read by its own key in declaration order, and a missing key gives empty text.
    // toJson writes all five back, empty ones included.
    return {PayloadJson::text(o, "thumbFilePath"), PayloadJson::text(o, "thumbUrl"),
            PayloadJson::text(o, "size"), PayloadJson::text(o, "filePath"),
            PayloadJson::text(o, "httpUrl")};
}

std::string ImageInfoPayload::toJson() const {
    base::Value o = base::Value::object();
    o["thumbFilePath"] = thumbFilePath;
    o["thumbUrl"] = thumbUrl;
    o["size"] = size;
    o["filePath"] = filePath;
    o["httpUrl"] = httpUrl;
    return PayloadJson::write(o);
}
