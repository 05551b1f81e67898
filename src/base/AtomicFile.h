#pragma once
#include <string>
#include <sys/types.h>

namespace base {

// Whole-file reads and crash-safe whole-file writes for small state files
// (user defaults, keychain). A write goes to "<path>.tmp" in the same folder,
// created fresh with the final mode, is fsync'ed, renamed over `path`, and the
// folder is fsync'ed: a crash at any point leaves either the old file or the
// new one, never a mix. A stale "<path>.tmp" left by a crash is ignored by
// reads and replaced by the next write.
class AtomicFile {
public:
    enum class ReadResult { Ok, Missing, Failed };

    static ReadResult read(const std::string& path, std::string& contents);
    // False (and logged) on failure; `path` then still holds what it held.
    static bool write(const std::string& path, const std::string& contents, mode_t mode);
    static std::string tempPath(const std::string& path) { return path + ".tmp"; }
};

}  // namespace base
