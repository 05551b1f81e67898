/*
 * Makes a unique folder under TMPDIR (or /tmp) and points AppHome and the shared settings stores
 * at it for the test's lifetime, then removes it afterwards.
 */
#include "support/TempHome.h"

#include "base/AppHome.h"
#include "base/Keychain.h"
#include "base/UserDefaults.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

TempHome::TempHome() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/zarvo-home-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp replaces the trailing XXXXXX in place, which is why it needs a writable,
    // null-terminated copy.
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot make a temporary home");
    path_ = buffer.data();
    base::AppHome::setRoot(path_);
    base::UserDefaults::resetStandard();
    base::Keychain::resetShared();
}

TempHome::~TempHome() {
    base::UserDefaults::resetStandard();
    base::Keychain::resetShared();
    base::AppHome::setRoot("");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}
