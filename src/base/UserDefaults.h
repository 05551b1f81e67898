#pragma once
#include "base/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace base {

// Typed values by key, persisted as one file (AppHome::preferences()/
// defaults.cbor). Every change is written at once, atomically (temporary
// file, fsync, rename), so a crash mid-write leaves the previous file. A
// corrupt file is logged and read as empty.
class UserDefaults {
public:
    static UserDefaults& standard();
    // Forgets the shared instance so the next standard() reads the file again
    // (tests that change AppHome, or simulate a restart).
    static void resetStandard();

    explicit UserDefaults(std::string path);

    Value objectForKey(const std::string& key) const;  // null when absent
    bool hasKey(const std::string& key) const;
    // True when the value under `key` is a list holding the text `text`
    // (read in place: a long list is not copied for one look).
    bool arrayHasString(const std::string& key, const std::string& text) const;
    std::string stringForKey(const std::string& key) const;   // "" when absent or not text
    int64_t integerForKey(const std::string& key) const;      // 0 when absent
    double doubleForKey(const std::string& key) const;        // 0 when absent
    bool boolForKey(const std::string& key) const;            // false when absent
    Bytes dataForKey(const std::string& key) const;           // empty when absent

    void setObject(const std::string& key, Value value);      // null removes
    void removeObject(const std::string& key);
    // Removes every key for which pred(key) holds, in one write.
    void removeKeysIf(const std::function<bool(const std::string&)>& pred);
    Value dictionaryRepresentation() const;
    bool synchronize();  // writes now; false on failure

    const std::string& path() const { return path_; }

private:
    void load();
    bool save();

    std::string path_;
    mutable std::mutex mutex_;
    Value values_ = Value::object();
};

}  // namespace base
