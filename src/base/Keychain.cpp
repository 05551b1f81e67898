/*
 * Keeps secret strings in one CBOR file as a map from service to key to value. Each get, set or
 * remove locks the instance's mutex and rereads the whole file; set and remove then write it back
 * in full with mode 0600. The process-wide instance is built lazily under a separate mutex.
 * resetShared only clears its pointer, so the next shared() call builds a fresh one, while every
 * instance ever built stays owned by the retired list.
 */
#include "base/Keychain.h"

#include "base/AppHome.h"
#include "base/AtomicFile.h"
#include "base/Logger.h"
#include "base/Value.h"

#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace base {

namespace {

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}

Keychain*& sharedInstance() {
    static Keychain* instance = nullptr;
    return instance;
}

// Instances replaced by resetShared() stay alive so references kept to them
// stay valid.
std::vector<std::unique_ptr<Keychain>>& retiredInstances() {
    static std::vector<std::unique_ptr<Keychain>> retired;
    return retired;
}

// The file holds {service: {key: value}} as CBOR. Unreadable or corrupt
// contents are logged and read as no items.
Value readItems(const std::string& path) {
    std::string contents;
    if (AtomicFile::read(path, contents) != AtomicFile::ReadResult::Ok) return Value::object();
    // A failed parse shows up as a discarded value, which the check below treats like a top level
    // that is not an object.
    Value items = Value::from_cbor(contents, true, false);
    if (items.is_discarded() || !items.is_object()) {
        BLOG(Error, "keychain file " << path << " is corrupt; reading no items");
        return Value::object();
    }
    return items;
}

bool writeItems(const std::string& path, const Value& items) {
    // The folder may have been removed under us; remake it private.
    auto slash = path.find_last_of('/');
    // A slash at index 0, as in "/keychain", leaves no folder to remake.
    if (slash != std::string::npos && slash > 0) {
        std::error_code ec;
        std::string dir = path.substr(0, slash);
        if (!std::filesystem::exists(dir, ec)) {
            // Only the parents come from create_directories; the last folder is made by mkdir so
            // it gets mode 0700. For "/a/b/kc/keychain", "/a/b" is created and then "kc" is
            // private.
            std::filesystem::create_directories(std::filesystem::path(dir).parent_path(), ec);
            ::mkdir(dir.c_str(), 0700);
        }
    }
    std::vector<uint8_t> bytes = Value::to_cbor(items);
    // Mode 0600 from creation on: the secrets are never readable by others.
    return AtomicFile::write(path, std::string(bytes.begin(), bytes.end()), 0600);
}

}  // namespace

Keychain& Keychain::shared() {
    std::lock_guard<std::mutex> lock(sharedMutex());
    Keychain*& instance = sharedInstance();
    if (!instance) {
        // The retired list owns the new instance from the start; the static pointer only borrows
        // it.
        auto created = std::make_unique<Keychain>(AppHome::keychainDir() + "/keychain");
        instance = created.get();
        retiredInstances().push_back(std::move(created));
    }
    return *instance;
}

void Keychain::resetShared() {
    std::lock_guard<std::mutex> lock(sharedMutex());
    sharedInstance() = nullptr;
}

Keychain::Keychain(std::string path) : path_(std::move(path)) {}

std::optional<std::string> Keychain::get(const std::string& service, const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    Value items = readItems(path_);
    auto s = items.find(service);
    if (s == items.end() || !s->is_object()) return std::nullopt;
    auto k = s->find(key);
    if (k == s->end() || !k->is_string()) return std::nullopt;
    return k->get<std::string>();
}

bool Keychain::set(const std::string& service, const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    Value items = readItems(path_);
    // A missing service entry or one that is not an object becomes an empty object before the key
    // is stored.
    if (!items[service].is_object()) items[service] = Value::object();
    items[service][key] = value;
    return writeItems(path_, items);
}

bool Keychain::remove(const std::string& service, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    Value items = readItems(path_);
    auto s = items.find(service);
    // An absent key returns false without rewriting the file.
    if (s == items.end() || !s->is_object() || !s->contains(key)) return false;
    s->erase(key);
    // A service left with no keys is dropped rather than kept as an empty map.
    if (s->empty()) items.erase(service);
    return writeItems(path_, items);
}

}  // namespace base
