/*
 * Keeps resources as files in one cache folder, one file per key, each named by an HMAC-SHA256 of
 * the key keyed with the cache key setting. Every key-based call first turns the key into a path
 * through hashString and pathOfName, so an empty key or salt stops it before any file access.
 * Writes go to a temporary file that is renamed over the target; the data comes from bytes in
 * memory or from a linked or copied source file. addResource hands that write to a queue. The
 * mutex covers only the salt and the queue, which are read by value before any file work.
 */
#include "im/KX_DataController.h"

#include "base/AppHome.h"
#include "base/Digest.h"
#include "base/Logger.h"
#include "store/Utility.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Subfolder under the application's caches directory; folder() joins it on with a slash.
constexpr const char* kFolder = "Resource";

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Precondition: isHex accepted c; the last branch is meant only for 'A' to 'F'.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// True when the text can be read as a URL at all: only the characters URLs
// are made of, escapes of two hexadecimal digits, at most one fragment mark.
bool readsAsUrl(const std::string& text) {
    // URL punctuation plus '%'; letters and digits pass through isalnum, and bytes of 0x80 or more
    // are refused before it.
    static const std::string kAllowed = "-._~!$&'()*+,;=:@/?#[]%";
    int fragments = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 || !(std::isalnum(c) || kAllowed.find(static_cast<char>(c)) != std::string::npos)) return false;
        // A '%' needs two hex digits after it: in "a%2" the '%' is at index 1, and 1 + 2 = 3 is
        // not below the size 3, so the text is refused.
        if (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) return false;
        if (c == '#' && ++fragments > 1) return false;
    }
    return true;
}

// Turns each '%' that has two characters after it into the byte they spell, so "a%20b" becomes "a
// b"; a '%' in one of the last two places is copied as it is.
std::string percentDecoded(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// What names a key's file: for a URL its host followed by its decoded path
// without a trailing slash, for anything else the text itself.
std::string hashedText(const std::string& text) {
    // Text that cannot be a URL, such as a plain id or jid, is hashed whole.
    if (!readsAsUrl(text)) return text;
    std::string rest = text;
    // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    if (const size_t colon = rest.find(':'); colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        bool scheme = true;
        for (size_t i = 1; i < colon; ++i) {
            const unsigned char c = static_cast<unsigned char>(rest[i]);
            if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') scheme = false;
        }
        if (scheme) rest = rest.substr(colon + 1);
    }
    // Query and fragment are cut off before the host is read, so neither affects the name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string host;
    // Only text with an authority after "//" has a host; otherwise the host stays empty and the
    // whole remainder counts as the path.
    if (rest.compare(0, 2, "//") == 0) {
        const size_t slash = rest.find('/', 2);
        std::string authority = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
        // User info ends at the last '@', so an '@' inside it does not shorten the host.
        if (const size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
        if (!authority.empty() && authority[0] == '[') {
            host = authority.substr(1, authority.find(']') - 1);
        } else {
            // Drops a port after the last colon; with no colon, rfind gives npos and substr keeps
            // the whole authority.
            host = authority.substr(0, authority.rfind(':'));
        }
        host = percentDecoded(host);
    }
    std::string path = percentDecoded(rest);
    // The root path "/" keeps its slash, but "//h/p/" and "//h/p" both become "h/p" and share one
    // file.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return host + path;
}

// Writes to a fresh temporary file beside `path` and renames it over `path`.
bool writeAtomically(const std::string& path, const std::string& data) {
    // mkstemp fills in the six X's and creates the file beside the target, so the rename stays on
    // one file system.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        // A write interrupted by a signal is retried; any other error, or a write of zero bytes,
        // ends the loop short.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // mkstemp creates the file readable by its owner only; fchmod widens that to 0644 before the
    // file takes the target's name.
    const bool ok = written == data.size() && ::fchmod(fd, 0644) == 0;
    ::close(fd);
    // On any failure the temporary file is removed, and the old content at path stays as it was.
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return bytes.str();
}

}  // namespace

KX_DataController& KX_DataController::getInstance() {
    static KX_DataController cache;  // made once, thread-safe
    return cache;
}

std::optional<std::string> KX_DataController::hashString(const std::string& text, const std::string& salt) {
    if (text.empty() || salt.empty()) return std::nullopt;
    return base::Digest::hex(base::Digest::hmacSha256(salt, hashedText(text)));
}

const std::string& KX_DataController::noResourceMarker() {
    // A stored resource made of exactly these two bytes reads back as missing through
    // pictureBytes.
    static const std::string marker(2, '\0');
    return marker;
}

std::string KX_DataController::folder() {
    return base::AppHome::caches() + "/" + kFolder;
}

std::string KX_DataController::cacheKey() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cacheKey_;
}

void KX_DataController::setCacheKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty key falls back to the default, so this setting never hands an empty salt to
    // hashString.
    cacheKey_ = key.empty() ? kDefaultCacheKey : key;
}

void KX_DataController::setBackgroundQueue(base::QueuePtr queue) {
    std::lock_guard<std::mutex> lock(mutex_);
    background_ = std::move(queue);
}

std::optional<std::string> KX_DataController::pathOfName(const std::string& name) const {
    if (name.empty()) return std::nullopt;
    return folder() + "/" + name;
}

std::optional<std::string> KX_DataController::getSourcePath(const std::string& key) const {
    // The salt is read once per call; after setCacheKey, the files stored under the old names are
    // no longer found.
    const std::optional<std::string> name = hashString(key, cacheKey());
    return name ? pathOfName(*name) : std::nullopt;
}

void KX_DataController::saveResourceWithFileName(const std::string& key, const std::string& data) {
    const std::optional<std::string> path = getSourcePath(key);
    if (!path) return;
    std::error_code ec;
    // Errors are ignored here; a missing folder shows up as a failure of the write that follows.
    std::filesystem::create_directories(folder(), ec);
    if (!writeAtomically(*path, data)) BLOG(Warn, "resource not cached: " << std::strerror(errno));
}

bool KX_DataController::saveResourceFromFile(const std::string& key, const std::string& source) {
    const std::optional<std::string> path = getSourcePath(key);
    if (!path) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder(), ec);
    // A fresh name beside the target, linked or copied, then renamed over it.
    std::string temp = *path + ".XXXXXX";
    // A unique name is reserved, then closed and removed at once, because link refuses a target
    // that already exists.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(temp.c_str());
    // A hard link shares the source's data without copying it; across file systems it fails and
    // the copy below runs instead.
    bool stored = ::link(source.c_str(), temp.c_str()) == 0;
    if (!stored) {
        stored = std::filesystem::copy_file(source, temp, std::filesystem::copy_options::overwrite_existing, ec);
    }
    if (!stored || ::rename(temp.c_str(), path->c_str()) != 0) {
        ::unlink(temp.c_str());
        BLOG(Warn, "resource not cached from a file: " << (ec ? ec.message() : std::strerror(errno)));
        return false;
    }
    return true;
}

void KX_DataController::addResource(const std::optional<std::string>& data, const std::string& key) {
    if (key.empty()) return;
    // Absent data stores the marker, so a failed download is remembered as a file rather than as
    // no file.
    std::string bytes = data ? *data : noResourceMarker();
    // The lambda owns copies of key and bytes, so the caller's strings may go away before the
    // write runs.
    auto write = [this, key, bytes = std::move(bytes)] { saveResourceWithFileName(key, bytes); };
    base::QueuePtr queue;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The queue pointer is copied under the lock and used outside it, so queuing never holds
        // the mutex.
        queue = background_;
    }
    if (queue) {
        queue->async(std::move(write));
    } else {
        Utility::performInBackground(std::move(write));
    }
}

std::optional<std::string> KX_DataController::getResourceData(const std::string& key) const {
    const std::optional<std::string> path = getSourcePath(key);
    return path ? readWhole(*path) : std::nullopt;
}

std::optional<std::string> KX_DataController::pictureBytes(const std::string& key) const {
    std::optional<std::string> bytes = getResourceData(key);
    // Failed downloads give none here, so getResourceImage returns a null image instead of
    // decoding two zero bytes.
    if (!bytes || *bytes == noResourceMarker()) return std::nullopt;
    return bytes;
}

std::optional<std::string> KX_DataController::getResourceWithFileName(const std::string& name) const {
    // Only names the cache derives: no path can reach outside its folder.
    if (name.size() != 64 || name.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
    const std::optional<std::string> path = pathOfName(name);
    return path ? readWhole(*path) : std::nullopt;
}

void KX_DataController::deleteResourceWithFileName(const std::string& key) {
    const std::optional<std::string> path = getSourcePath(key);
    if (!path) return;
    std::error_code ec;
    // A missing file is no error; ec absorbs it along with any other failure.
    std::filesystem::remove(*path, ec);
}
