/*
 * Resolves a member id to the Name field of getUserInfoByName, memoised in a function-local static
 * map that clearCache empties.
 */
#include "contacts/groups/GroupNickNameHelper.h"

#include "contacts/common/ContactsIm.h"

#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include <unordered_map>

namespace {

std::unordered_map<std::string, std::string>& nickNameCache() {
    static std::unordered_map<std::string, std::string> cache;
    return cache;
}

}  // namespace

std::optional<std::string> GroupNickNameHelper::getGroupMemberNickNameByVkoId(
    const std::optional<std::string>& vkoId) {
    if (!vkoId) return std::nullopt;
    return displayName(*vkoId);
}

std::string GroupNickNameHelper::displayName(const std::string& vkoId) {
    auto& cache = nickNameCache();
    // A cached name returns without asking the store.
    if (auto it = cache.find(vkoId); it != cache.end()) return it->second;
    auto manager = ContactsIm::manager();
    const std::string name = manager ? PayloadJson::text(manager->getUserInfoByName(vkoId), "Name") : std::string();
    // An empty name, or no manager, returns the id uncached, so the next call asks again.
    if (name.empty()) return vkoId;
    cache.emplace(vkoId, name);
    return name;
}

void GroupNickNameHelper::clearCache() { nickNameCache().clear(); }
