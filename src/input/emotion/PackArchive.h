#pragma once
#include <optional>
#include <string>
#include <vector>

// Zip archives of emoticon packs (minizip). Unpacking stays inside the
// destination folder: an archive with any entry whose name is absolute,
// holds a ".." component, or would be written through a symbolic link is
// refused whole, and nothing of it is written.
class PackArchive {
public:
    PackArchive() = delete;

    // The entry names in archive order; nothing when the file is no archive.
    static std::optional<std::vector<std::string>> entryNames(const std::string& zipPath);
    // Whether an entry of that name may be unpacked ("\" counts as "/").
    static bool isSafeEntryName(const std::string& name);
    // Unpacks every entry into `folder` (made when missing), overwriting
    // files there. Returns the entry names in archive order, or nothing when
    // the archive is missing, unreadable or refused.
    static std::optional<std::vector<std::string>> unpack(const std::string& zipPath, const std::string& folder);
};
