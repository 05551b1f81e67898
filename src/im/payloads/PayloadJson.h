#pragma once
#include "base/Value.h"

#include <cstdint>
#include <string>

// Reading and writing the JSON payloads of messages. Payloads come from other
// clients and the service: a text that is not a JSON object reads as an empty
// object, a missing member or one of another kind as empty or 0.
namespace PayloadJson {

// The text parsed as a UTF-8 JSON object; an empty object otherwise.
base::Value parseObject(const std::string& text);
// Compact JSON text (no white space), strings escaped as JSON requires.
std::string write(const base::Value& object);

// A text member; a number gives its JSON text.
std::string text(const base::Value& object, const char* key);
// A whole-number member; a text of digits counts.
int64_t integer(const base::Value& object, const char* key);
// A number member; a numeric text counts.
double number(const base::Value& object, const char* key);

// Where a message keeps its JSON payload: the extend information when it is
// not empty, else the text. A message read back from the store holds the
// JSON in its text; one just built for sending in its extend information.
const std::string& payloadText(const std::string& message, const std::string& extendInformation);

}  // namespace PayloadJson
