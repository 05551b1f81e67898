#include "base/AppHome.h"

#include "base/Logger.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace base {

namespace {

std::mutex& rootMutex() {
    static std::mutex m;
    return m;
}

std::string& rootOverride() {
    static std::string root;
    return root;
}

std::string userHome() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Makes `dir` and its parents. The last folder gets `mode` when it is made
// here; an existing folder is left as it is.
void makeFolder(const std::string& dir, mode_t mode) {
    std::error_code ec;
    std::filesystem::path p(dir);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST)
        BLOG(Error, "cannot make folder " << dir << ": " << std::strerror(errno));
}

// A top folder: the user's messages and secrets live below it, so it is
// private to the user, whoever made it.
std::string privateFolder(const std::string& dir) {
    makeFolder(dir, 0700);
    if (::chmod(dir.c_str(), 0700) != 0)
        BLOG(Error, "cannot restrict folder " << dir << ": " << std::strerror(errno));
    return dir;
}

// The root given by setRoot() or ZARVO_HOME; empty when neither is set.
std::string explicitRoot() {
    std::string root;
    {
        std::lock_guard<std::mutex> lock(rootMutex());
        root = rootOverride();
    }
    if (root.empty()) {
        if (const char* env = std::getenv("ZARVO_HOME"); env && *env) root = env;
    }
    return withoutTrailingSlash(root);
}

// $<variable>/zarvo, or ~/<fallback>/zarvo when the variable is unset, empty
// or relative.
std::string desktopFolder(const char* variable, const char* fallback) {
    const char* env = std::getenv(variable);
    const std::string base = (env && env[0] == '/') ? withoutTrailingSlash(env)
                                                    : userHome() + "/" + fallback;
    return base + "/zarvo";
}

struct Place {
    const char* underRoot;    // relative to an explicit root
    const char* variable;     // the desktop folder otherwise
    const char* fallback;
    const char* underDesktop;  // relative to it ("" for the folder itself)
};

std::string folder(const Place& place) {
    const std::string root = explicitRoot();
    if (!root.empty()) {
        const std::string dir = privateFolder(root) + "/" + place.underRoot;
        makeFolder(dir, 0755);
        return dir;
    }
    const std::string top = privateFolder(desktopFolder(place.variable, place.fallback));
    if (!*place.underDesktop) return top;
    const std::string dir = top + "/" + place.underDesktop;
    makeFolder(dir, 0755);
    return dir;
}

constexpr Place kData{"", "XDG_DATA_HOME", ".local/share", ""};
constexpr Place kDocuments{"Documents", "XDG_DATA_HOME", ".local/share", "Documents"};
constexpr Place kLibrary{"Library", "XDG_DATA_HOME", ".local/share", "Library"};
constexpr Place kCaches{"Library/Caches", "XDG_CACHE_HOME", ".cache", ""};
constexpr Place kPreferences{"Library/Preferences", "XDG_CONFIG_HOME", ".config", ""};
constexpr Place kTmp{"tmp", "XDG_CACHE_HOME", ".cache", "tmp"};

}  // namespace

void AppHome::setRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(rootMutex());
    rootOverride() = withoutTrailingSlash(root);
}

std::string AppHome::root() {
    const std::string root = explicitRoot();
    return root.empty() ? folder(kData) : privateFolder(root);
}

std::string AppHome::documents() { return folder(kDocuments); }
std::string AppHome::library() { return folder(kLibrary); }
std::string AppHome::caches() { return folder(kCaches); }
std::string AppHome::preferences() { return folder(kPreferences); }
std::string AppHome::tmp() { return folder(kTmp); }

std::string AppHome::keychainDir() {
    std::string dir = root() + "/Keychain";
    makeFolder(dir, 0700);
    return dir;
}

}  // namespace base
