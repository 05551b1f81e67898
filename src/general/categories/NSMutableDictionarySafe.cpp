/*
 * Guards one dictionary assignment, so that null values and absent keys return before the
 * subscript can create or replace an entry.
 */
#include "general/categories/NSMutableDictionarySafe.h"

void NSMutableDictionarySafe::setSafeObject(base::Value& dictionary, const base::Value& object,
                                            const std::optional<std::string>& key)
{
    if (object.is_null() || !key) {
        return;
    }
    dictionary[*key] = object;
}
