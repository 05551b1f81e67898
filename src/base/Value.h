#pragma once
// The one dynamic value type that crosses layers: event payloads, notification
// user info, settings values and JSON bodies. Keeps insertion order, holds
// bytes (Value::binary), and keeps booleans distinct from numbers.
#include <nlohmann/json.hpp>

namespace base {

using Value = nlohmann::ordered_json;
using Bytes = Value::binary_t;

}  // namespace base
