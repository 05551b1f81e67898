#pragma once
#include <string>

namespace base {

// The application's folders: Documents, Library, Library/Caches,
// Library/Preferences, tmp and the keychain.
//
// - With a root (setRoot(), else the environment variable ZARVO_HOME) they
//   all live under that one folder, as tests and portable runs want.
// - Otherwise they follow the desktop's conventions: the user's documents,
//   store and keychain under $XDG_DATA_HOME/zarvo (~/.local/share/zarvo),
//   caches and tmp under $XDG_CACHE_HOME/zarvo (~/.cache/zarvo), settings
//   under $XDG_CONFIG_HOME/zarvo (~/.config/zarvo). A relative XDG value is
//   ignored, as the convention says.
//
// Folders are made on first use; the top folders (the root, or each of the
// three) are the user's alone (0700). The keychain file lives in Keychain/,
// beside the data folders, so removing those leaves it.
class AppHome {
public:
    // An empty root goes back to ZARVO_HOME / the desktop's folders.
    static void setRoot(const std::string& root);
    // The root, or the data folder when the desktop's folders are used.
    static std::string root();
    static std::string documents();
    static std::string library();
    static std::string caches();
    static std::string preferences();
    static std::string tmp();
    static std::string keychainDir();
};

}  // namespace base
