#pragma once
#include "base/Value.h"

#include <optional>
#include <string>

// A dictionary setter that ignores missing values.
class NSMutableDictionarySafe {
public:
    NSMutableDictionarySafe() = delete;

    // Stores `object` under `key` in `dictionary`; a null object or a missing
    // key leaves the dictionary as it is (an existing value stays).
    static void setSafeObject(base::Value& dictionary, const base::Value& object,
                              const std::optional<std::string>& key);
};
