#pragma once

// Values fixed at build time: the service's default addresses, the keychain
// service name and the application's version.
class BuildSettings {
public:
    // Server list used until the navigation service has answered once.
    static constexpr const char* kDefaultXmppHost = "im.zarvo.com";
    static constexpr const char* kDefaultWebHost = "www.zarvo.com";
    static constexpr const char* kDefaultXmppDomain = "zarvo.com";
    // Host of the navigation and advert services.
    static constexpr const char* kNavigationHost = "nav.zarvo.com";
    // Service name of this application's keychain items.
    static constexpr const char* kKeychainService = "com.zarvo.im";
    // The application's build version ("CFBundleVersion"); read it through
    // AppBundle, which a build may set to a version of its own.
    static constexpr const char* kBundleVersion = "1.0.0";
};
