#pragma once
#include <optional>
#include <string>

// New unique identifiers, and the two keychain items of the application: the
// device identifier ("deviceIdentifier") and the last login name ("username").
class UUIDTools {
public:
    static constexpr const char* kDeviceIdentifierKey = "deviceIdentifier";
    static constexpr const char* kUserNameKey = "username";

    // A new random UUID, "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper case.
    static std::string OriginalUUID();
    // The same without dashes: 32 upper-case hexadecimal digits.
    static std::string UUID();
    // The device identifier; made and stored on first use.
    static std::string deviceUUID();
    // Stores the name, or removes the item when the name is absent or empty;
    // true when the keychain did so.
    static bool setUserName(const std::optional<std::string>& userName);
    static std::optional<std::string> loginUserName();
};
