#pragma once
#include <optional>
#include <string>

// The signed-in user's folder of downloaded message files (the IM
// manager's), and the rule for local paths that come inside a message: a
// path a peer wrote names a file of the peer's device, so a cell reads a
// local file only when it lies inside this folder.
class DownloadFolder {
public:
    DownloadFolder() = delete;

    // None while no user is signed in.
    static std::optional<std::string> path();
    // The file lies inside the folder (after resolving "..", links and the like).
    static bool contains(const std::string& file);
};
