#pragma once
#include <string>

namespace base {

// The application's home: Documents, Library, Library/Caches,
// Library/Preferences and tmp under one root. The root comes from setRoot(),
// else the environment variable ZARVO_HOME, else ~/.zarvo. Folders are made on
// first use. The keychain file lives beside them, in Keychain/, so removing
// the data folders leaves it.
class AppHome {
public:
    // An empty root goes back to ZARVO_HOME / ~/.zarvo.
    static void setRoot(const std::string& root);
    static std::string root();
    static std::string documents();
    static std::string library();
    static std::string caches();
    static std::string preferences();
    static std::string tmp();
    static std::string keychainDir();
};

}  // namespace base
