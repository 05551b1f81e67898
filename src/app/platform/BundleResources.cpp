/*
 * Finds shipped files by trying an ordered list of folders and returning the first path that names
 * a regular file. The list is: folders added at run time, then ZARVO_BUNDLE_DIR's entries, then
 * the installed data root, the sounds folder and the compiled-in ":/bundle" resources. Added
 * folders are shared and guarded by one mutex; folders() copies them under the lock and builds the
 * rest fresh on every call, so an environment change counts at the next look-up.
 */
#include "app/platform/BundleResources.h"

#include "toolkit/platform/ResourceFolder.h"

#include <QFileInfo>
#include <QString>

#include <cstdlib>
#include <mutex>
#include <sstream>

namespace {

std::mutex& foldersLock() {
    static std::mutex m;
    return m;
}

std::vector<std::string>& added() {
    static std::vector<std::string> folders;
    return folders;
}

bool isFile(const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); }

}  // namespace

bool BundleResources::isPlainName(const std::string& name) {
    // Backslash is rejected as well as slash, so neither separator style lets a name leave its
    // folder.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

void BundleResources::addFolder(const std::string& folder) {
    std::lock_guard<std::mutex> guard(foldersLock());
    added().push_back(folder);
}

void BundleResources::clearFolders() {
    std::lock_guard<std::mutex> guard(foldersLock());
    added().clear();
}

std::vector<std::string> BundleResources::folders() {
    std::vector<std::string> all;
    {
        std::lock_guard<std::mutex> guard(foldersLock());
        all = added();
    }
    if (const char* env = std::getenv("ZARVO_BUNDLE_DIR"); env && *env) {
        std::stringstream list(env);
        // Empty pieces, as from "a::b" or a trailing colon, are skipped.
        for (std::string folder; std::getline(list, folder, ':');) {
            if (!folder.empty()) all.push_back(folder);
        }
    }
    // The installed data folder (a deployment's key), and the shipped sounds.
    all.push_back(toolkit::ResourceFolder::installedRoot().toStdString());
    all.push_back(toolkit::ResourceFolder::path("sounds").toStdString());
    all.push_back(":/bundle");
    return all;
}

std::optional<std::string> BundleResources::pathForResource(const std::string& name, const std::string& type) {
    if (!isPlainName(name) || (!type.empty() && !isPlainName(type))) return std::nullopt;
    // For example, name "ring" with type "wav" looks for "ring.wav" in each folder in turn.
    const std::string file = type.empty() ? name : name + "." + type;
    for (const std::string& folder : folders()) {
        const std::string path = folder + "/" + file;
        if (isFile(path)) return path;
    }
    return std::nullopt;
}
