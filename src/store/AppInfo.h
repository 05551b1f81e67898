#pragma once
#include <mutex>
#include <optional>
#include <string>

// What the login tells the service about the device.
class AppInfo {
public:
    static AppInfo& getInstance();

    // The device identifier (UUIDTools::deviceUUID), sent as "usermac".
    static std::string appAID();
    // The fixed text "UIDevice", sent as "devicename".
    static std::string deviceName();
    // The link-level address of the network interface, "%02X:%02X:..." with
    // six bytes; nullopt when none can be read (the next call tries again).
    static std::optional<std::string> macAddress();

    // The address cached by macAddress().
    std::optional<std::string> storedMacAddress() const;
    void setMacAddress(const std::optional<std::string>& address);

private:
    AppInfo() = default;

    mutable std::mutex mutex_;
    std::optional<std::string> macAddress_;
};
