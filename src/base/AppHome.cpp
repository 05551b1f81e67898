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

// Makes `dir` and its parents. The last folder gets `mode` when it is made
// here; an existing folder is left as it is.
void makeFolder(const std::string& dir, mode_t mode) {
    std::error_code ec;
    std::filesystem::path p(dir);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST)
        BLOG(Error, "cannot make folder " << dir << ": " << std::strerror(errno));
}

std::string folder(const std::string& relative) {
    std::string dir = AppHome::root() + "/" + relative;
    makeFolder(dir, 0755);
    return dir;
}

}  // namespace

void AppHome::setRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(rootMutex());
    rootOverride() = root;
    while (rootOverride().size() > 1 && rootOverride().back() == '/') rootOverride().pop_back();
}

std::string AppHome::root() {
    std::string root;
    {
        std::lock_guard<std::mutex> lock(rootMutex());
        root = rootOverride();
    }
    if (root.empty()) {
        if (const char* env = std::getenv("ZARVO_HOME"); env && *env) {
            root = env;
            while (root.size() > 1 && root.back() == '/') root.pop_back();
        } else {
            root = userHome() + "/.zarvo";
        }
    }
    // The home holds the user's messages and secrets: private to the user.
    makeFolder(root, 0700);
    return root;
}

std::string AppHome::documents() { return folder("Documents"); }
std::string AppHome::library() { return folder("Library"); }
std::string AppHome::caches() { return folder("Library/Caches"); }
std::string AppHome::preferences() { return folder("Library/Preferences"); }
std::string AppHome::tmp() { return folder("tmp"); }

std::string AppHome::keychainDir() {
    std::string dir = root() + "/Keychain";
    makeFolder(dir, 0700);
    return dir;
}

}  // namespace base
