#pragma once
#include <QString>

// Keeps file reads that a message names inside the folders they belong to
// (the emoticon store, the resource cache): a path counts as inside only when
// it resolves, links and ".." followed, to a place below the folder.
class FolderGuard {
public:
    FolderGuard() = delete;

    // False for an empty folder or path, and for relative paths.
    static bool isInside(const QString& path, const QString& folder);
    // A single file or folder name: not empty, no separator, not "." or "..",
    // no control characters.
    static bool isPlainName(const QString& name);
};
