#pragma once
#include <mutex>
#include <optional>
#include <string>

namespace base {

// Secure strings by (service, key), kept in AppHome::keychainDir()/keychain
// with mode 0600, written atomically.
class Keychain {
public:
    static Keychain& shared();
    static void resetShared();

    explicit Keychain(std::string path);

    // nullopt when there is no such item.
    std::optional<std::string> get(const std::string& service, const std::string& key) const;
    // Stores or replaces the item; false when the file could not be written.
    bool set(const std::string& service, const std::string& key, const std::string& value);
    // False when there was no such item or the file could not be written.
    bool remove(const std::string& service, const std::string& key);

    const std::string& path() const { return path_; }

private:
    std::string path_;
    mutable std::mutex mutex_;
};

}  // namespace base
