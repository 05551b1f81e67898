/*
 * Gives the download folder and decides whether a path lies inside it, comparing resolved forms of
 * both.
 */
#include "chat/cells/common/DownloadFolder.h"

#include "im/manager/KX_IMManager.h"

#include <filesystem>

std::optional<std::string> DownloadFolder::path() { return KX_IMManager::sharedInstance()->getDownloadFilePath(); }

bool DownloadFolder::contains(const std::string& file) {
    const auto folder = path();
    if (!folder || folder->empty() || file.empty()) return false;
    std::error_code ec;
    // weakly_canonical resolves links and ".." for the part of the path that exists and normalises
    // the rest, so a file not yet written can still be checked.
    const std::filesystem::path root = std::filesystem::weakly_canonical(*folder, ec);
    if (ec) return false;
    const std::filesystem::path target = std::filesystem::weakly_canonical(file, ec);
    if (ec) return false;
    const auto rel = target.lexically_relative(root);
    // Inside means a relative path that is non-empty, is not "." (the folder itself) and does not
    // start with "..". With folder /d, "/d/a/x" gives "a/x" and passes, while "/d/../e" gives
    // "../e" and fails.
    return !rel.empty() && *rel.begin() != ".." && rel != ".";
}
