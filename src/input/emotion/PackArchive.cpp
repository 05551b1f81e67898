/*
 * Unpacks zip archives with minizip into a folder. The code reads every entry name first, then
 * refuses the whole archive if any name is absolute, has a drive letter, contains "..", or passes
 * through an existing symbolic link; only after that are entries written. Names and entries are
 * matched by position, since both passes walk the archive in the same order. Failures of single
 * entries are logged, and the call still returns the list of names.
 */
#include "input/emotion/PackArchive.h"

#include "base/Logger.h"

#include <minizip/unzip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// This deleter closes the archive on every return path.
struct UnzCloser {
    void operator()(void* zip) const { unzClose(static_cast<unzFile>(zip)); }
};
using UnzPtr = std::unique_ptr<void, UnzCloser>;

std::string normalised(std::string name)
{
    // Backslashes become slashes, so names written with Windows separators are checked and joined
    // like "/" names.
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::optional<std::vector<std::string>> listEntries(unzFile zip)
{
    std::vector<std::string> names;
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        unz_file_info64 info{};
        char name[65536];
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) {
            return std::nullopt;
        }
        names.emplace_back(name);
        rc = unzGoToNextFile(zip);
    }
    // The loop ends only at the end of the list; any other code gives nothing, so a damaged
    // directory yields no partial list.
    if (rc != UNZ_END_OF_LIST_OF_FILE) return std::nullopt;
    return names;
}

// True when no existing part of `path` below `root` is a symbolic link.
bool noLinkBelow(const fs::path& root, const fs::path& relative)
{
    fs::path at = root;
    for (const auto& part : relative) {
        at /= part;
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) return true;  // the rest is made fresh
        if (S_ISLNK(st.st_mode)) return false;
    }
    return true;
}

bool writeCurrentEntry(unzFile zip, const fs::path& target)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
    // O_NOFOLLOW makes open fail when the target itself is a symbolic link, instead of writing
    // through it.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    char buffer[64 * 1024];
    while (ok) {
        const int n = unzReadCurrentFile(zip, buffer, sizeof(buffer));
        if (n < 0) {
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            ok = ::write(fd, buffer, size_t(n)) == n;
        }
    }
    // Close is checked too, since write errors can first show up there.
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    // Also checks the entry's CRC.
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    return ok;
}

}  // namespace

bool PackArchive::isSafeEntryName(const std::string& raw)
{
    const std::string name = normalised(raw);
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
    // For example, "C:x" is refused.
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    std::istringstream parts(name);
    std::string part;
    // "a/../b" is refused, while "a/./b" passes and is normalised later.
    while (std::getline(parts, part, '/')) {
        if (part == "..") return false;
    }
    return true;
}

std::optional<std::vector<std::string>> PackArchive::entryNames(const std::string& zipPath)
{
    UnzPtr zip(unzOpen64(zipPath.c_str()));
    if (!zip) return std::nullopt;
    return listEntries(static_cast<unzFile>(zip.get()));
}

std::optional<std::vector<std::string>> PackArchive::unpack(const std::string& zipPath, const std::string& folder)
{
    UnzPtr owner(unzOpen64(zipPath.c_str()));
    if (!owner) return std::nullopt;
    auto zip = static_cast<unzFile>(owner.get());
    auto names = listEntries(zip);
    if (!names) return std::nullopt;
    const fs::path root(folder);
    for (const auto& name : *names) {
        // Every name is checked before anything is written, so a refused archive leaves the folder
        // untouched.
        if (!isSafeEntryName(name) || !noLinkBelow(root, fs::path(normalised(name)).lexically_normal())) {
            BLOG(Warn, "archive refused: entry \"" << name << "\" leaves its folder");
            return std::nullopt;
        }
    }
    std::error_code ec;
    fs::create_directories(root, ec);
    size_t index = 0;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip), ++index) {
        const fs::path relative = fs::path(normalised((*names)[index])).lexically_normal();
        const fs::path target = root / relative;
        // Canonical paths are compared, so an entry that resolves to the archive's own file, for
        // example when the archive sits in the target folder, is skipped.
        if (fs::weakly_canonical(target, ec) == fs::weakly_canonical(zipPath, ec)) {
            continue;  // never over the archive being read
        }
        // Directory entries are recognised by a trailing separator on the raw name.
        if ((*names)[index].back() == '/' || (*names)[index].back() == '\\') {
            fs::create_directories(target, ec);
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        if (!writeCurrentEntry(zip, target)) {
            BLOG(Warn, "archive entry \"" << (*names)[index] << "\" could not be unpacked");
        }
    }
    // The names are returned even when some entries failed, so the result does not show partial
    // failure.
    return names;
}
