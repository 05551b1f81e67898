#pragma once
#include <string>

// The application's own information, as the bundle gives it on the device:
// its build version ("CFBundleVersion"). The one source of that value for
// the store's version mark and the navigation and advert requests; set
// once at start-up when the build carries a version of its own.
class AppBundle {
public:
    // BuildSettings::kBundleVersion unless set.
    static std::string bundleVersion();
    static void setBundleVersion(const std::string& version);
};
