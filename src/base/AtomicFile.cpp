/*
 * Reads a whole file into a string, telling a missing file apart from a failure. Writes replace a
 * file by writing a temporary file, syncing it and renaming it over the target. A process-wide
 * mutex serialises the writers. Readers see either the old contents or the new ones, never part of
 * a write.
 */
#include "base/AtomicFile.h"

#include "base/Logger.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {

// Writers of the same path share "<path>.tmp"; one writer at a time.
std::mutex& writeMutex() {
    static std::mutex m;
    return m;
}

std::string parentOf(const std::string& path) {
    // For example, "a" gives ".", "/a" gives "/", and "x/y/z" gives "x/y".
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // A single write may store fewer bytes than asked, or be interrupted, so the loop resumes
        // until every byte is out.
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

AtomicFile::ReadResult AtomicFile::read(const std::string& path, std::string& contents) {
    // contents is empty on every outcome except Ok.
    contents.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        BLOG(Error, "cannot open " << path << ": " << std::strerror(errno));
        return ReadResult::Failed;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            BLOG(Error, "cannot read " << path << ": " << std::strerror(errno));
            ::close(fd);
            contents.clear();
            return ReadResult::Failed;
        }
        if (n == 0) break;
        contents.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool AtomicFile::write(const std::string& path, const std::string& contents, mode_t mode) {
    std::lock_guard<std::mutex> lock(writeMutex());
    const std::string tmp = tempPath(path);
    // A leftover temp file may carry another mode or owner: start from scratch
    // so the new file has `mode` from its first byte on.
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) {
        BLOG(Error, "cannot remove stale " << tmp << ": " << std::strerror(errno));
        return false;
    }
    // O_EXCL makes sure this call created the file, with mode applied after the umask.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        BLOG(Error, "cannot create " << tmp << ": " << std::strerror(errno));
        return false;
    }
    bool good = writeAll(fd, contents.data(), contents.size());
    if (!good) BLOG(Error, "cannot write " << tmp << ": " << std::strerror(errno));
    // The data must be on disk before the rename, or a crash could leave the target holding a
    // partial file.
    if (good && ::fsync(fd) != 0) {
        BLOG(Error, "cannot sync " << tmp << ": " << std::strerror(errno));
        good = false;
    }
    // A close error counts only if nothing has failed before it, so the first error is the one
    // logged.
    if (::close(fd) != 0 && good) {
        BLOG(Error, "cannot close " << tmp << ": " << std::strerror(errno));
        good = false;
    }
    if (good && ::rename(tmp.c_str(), path.c_str()) != 0) {
        BLOG(Error, "cannot replace " << path << ": " << std::strerror(errno));
        good = false;
    }
    if (!good) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failures while syncing the folder are ignored, and the write still reports success.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace base
