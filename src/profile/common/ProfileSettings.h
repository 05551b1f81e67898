#pragma once
#include <string>

// The profile screens' deployment settings (application scope of the
// settings store), with the built-in defaults of the original design.
class ProfileSettings {
public:
    ProfileSettings() = delete;

    // Scheme and host of the service's web pages that the explore tab opens
    // (the order-management page).
    static constexpr const char* kServiceWebSiteKey = "ZarvoServiceWebSite";
    static std::string serviceWebSite();
    static void setServiceWebSite(const std::string& site);
};
