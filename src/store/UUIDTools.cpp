/*
 * Makes random identifiers and keeps two strings in the shared keychain under the build's service
 * name. deviceUUID reads its item first and creates and stores a dashless UUID only when none is
 * stored. It does this under a mutex so that concurrent first calls do not each store their own
 * identifier.
 */
#include "store/UUIDTools.h"

#include "base/Keychain.h"
#include "base/Uuid.h"
#include "store/BuildSettings.h"

#include <algorithm>
#include <mutex>

std::string UUIDTools::OriginalUUID()
{
    return base::Uuid::random();
}

std::string UUIDTools::UUID()
{
    std::string uuid = OriginalUUID();
    // Erasing the four dashes turns the 36-character form into 32 characters.
    uuid.erase(std::remove(uuid.begin(), uuid.end(), '-'), uuid.end());
    return uuid;
}

std::string UUIDTools::deviceUUID()
{
    // One lock so that two first callers agree on one identifier.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    base::Keychain& keychain = base::Keychain::shared();
    // A stored identifier is returned as it is, so later calls see the same one.
    if (auto stored = keychain.get(BuildSettings::kKeychainService, kDeviceIdentifierKey)) {
        return *stored;
    }
    std::string identifier = UUID();
    keychain.set(BuildSettings::kKeychainService, kDeviceIdentifierKey, identifier);
    return identifier;
}

bool UUIDTools::setUserName(const std::optional<std::string>& userName)
{
    base::Keychain& keychain = base::Keychain::shared();
    // An empty name is treated like an absent one and removes the item.
    if (userName && !userName->empty()) {
        return keychain.set(BuildSettings::kKeychainService, kUserNameKey, *userName);
    }
    return keychain.remove(BuildSettings::kKeychainService, kUserNameKey);
}

std::optional<std::string> UUIDTools::loginUserName()
{
    return base::Keychain::shared().get(BuildSettings::kKeychainService, kUserNameKey);
}
