#pragma once
#include "base/Value.h"

#include <optional>

// The user's cloud settings on the service: values kept under setting keys,
// each with a version, so that a few settings follow the user from device to
// device. The IM manager speaks to the service for it; the favourite
// stickers push their list through it and receive the list roamed from the
// user's other devices.
class CloudSettings {
public:
    virtual ~CloudSettings() = default;

    // Pushes [{"key", "value"}] and records the versions the service gives
    // back; true when the service took every value. False, without a request,
    // for an empty list.
    virtual bool setConfigForKeyValues(const base::Value& pushes) = 0;
    // Asks with [{"key", "version" (decimal text)}] for the values newer than
    // those versions: [{"key", "value", "version"}], or nothing on failure or
    // for an empty list.
    virtual std::optional<base::Value> getConfigValuesForKeys(const base::Value& queries) = 0;
};
