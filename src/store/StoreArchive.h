#pragma once
#include "base/Value.h"

// The archived form of values kept in BLOB columns (friend and request user
// info, public-account cards): CBOR of the value.
class StoreArchive {
public:
    // The value's archive; null stays null (stored as NULL).
    static base::Value archive(const base::Value& value);
    // The value restored from a stored archive; null when absent or unreadable.
    static base::Value unarchive(const base::Value& stored);
};
