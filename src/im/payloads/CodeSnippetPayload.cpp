/*
 * Converts a code snippet's text to and from its {Code, CodeType} JSON form.
 */
#include "im/payloads/CodeSnippetPayload.h"

#include "im/payloads/PayloadJson.h"

CodeSnippetPayload CodeSnippetPayload::fromText(const std::string& text) {
    const base::Value o = PayloadJson::parseObject(text);
    // When parseObject yields an empty value, the raw text itself is taken as the code, with
    // kDefaultCodeType as its language.
    if (o.empty()) return {text, kDefaultCodeType};
    return {PayloadJson::text(o, "Code"), PayloadJson::text(o, "CodeType")};
}

std::string CodeSnippetPayload::toJson() const {
    base::Value o = base::Value::object();
    o["Code"] = code;
    o["CodeType"] = codeType;
    return PayloadJson::write(o);
}
