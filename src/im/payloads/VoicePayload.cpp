/*
 * Reads and writes the voice JSON that makes up a voice message's text.
 */
#include "im/payloads/VoicePayload.h"

#include "im/payloads/PayloadJson.h"

VoicePayload VoicePayload::fromJson(const std::string& text) {
    const base::Value o = PayloadJson::parseObject(text);
    // The braces follow the struct's field order: URL, file name, seconds, local path.
    return {PayloadJson::text(o, "HttpUrl"), PayloadJson::text(o, "FileName"),
            PayloadJson::integer(o, "Seconds"), PayloadJson::text(o, "filepath")};
}

std::string VoicePayload::toJson() const {
    base::Value o = base::Value::object();
    o["HttpUrl"] = httpUrl;
    o["FileName"] = fileName;
    o["Seconds"] = seconds;
    o["filepath"] = filePath;
    return PayloadJson::write(o);
}
