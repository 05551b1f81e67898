/*
 * Converts a file message's text to and from its JSON form; all three fields stay strings, the
 * size included.
 */
#include "im/payloads/FilePayload.h"

#include "im/payloads/PayloadJson.h"

FilePayload FilePayload::fromJson(const std::string& text) {
    const base::Value o = PayloadJson::parseObject(text);
    // The fields are read in declaration order (name, size, URL), and a missing key gives empty
    // text.
    return {PayloadJson::text(o, "FileName"), PayloadJson::text(o, "FileSize"),
            PayloadJson::text(o, "HttpUrl")};
}

std::string FilePayload::toJson() const {
    base::Value o = base::Value::object();
    o["FileName"] = fileName;
    o["FileSize"] = fileSize;
    o["HttpUrl"] = httpUrl;
    return PayloadJson::write(o);
}
