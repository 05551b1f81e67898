#pragma once
#include "store/DeploymentAddresses.h"

#include <string>

// The profile screens' deployment settings (application scope of the
// settings store; the addresses are DeploymentAddresses' settings).
class ProfileSettings {
public:
    ProfileSettings() = delete;

    // Scheme and host of the service's web pages that the explore tab opens
    // (the order-management page).
    static constexpr const char* kServiceWebSiteKey = DeploymentAddresses::kServiceWebSite;
    static std::string serviceWebSite();
    static void setServiceWebSite(const std::string& site);
};
