/*
 * Converts values to CBOR bytes wrapped as binary values for storage, and back again. Null input,
 * stored values that are not binary, and bytes that do not read back all give null; the last case
 * also logs a warning.
 */
#include "store/StoreArchive.h"

#include "base/Logger.h"

base::Value StoreArchive::archive(const base::Value& value) {
    if (value.is_null()) return nullptr;
    std::vector<uint8_t> bytes = base::Value::to_cbor(value);
    return base::Value::binary(std::move(bytes));
}

base::Value StoreArchive::unarchive(const base::Value& stored) {
    if (!stored.is_binary()) return nullptr;
    const auto& bytes = stored.get_binary();
    base::Value value = base::Value::from_cbor(bytes.begin(), bytes.end(), true, false);
    if (value.is_discarded()) {
        BLOG(Warn, "archived value does not read back");
        return nullptr;
    }
    return value;
}
