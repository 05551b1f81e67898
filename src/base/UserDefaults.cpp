/*
 * Holds a key-to-value map that is persisted as one CBOR file. The constructor loads the file, and
 * the typed getters copy a value out under the mutex and then coerce it. Each change to the map
 * rewrites the whole file while the instance mutex is still held, and save() relies on its caller
 * holding mutex_. standard() creates one shared instance on first use; resetStandard() only clears
 * the pointer, so the next standard() builds a fresh instance while older ones stay owned by the
 * retired list.
 */
#include "base/UserDefaults.h"

#include "base/AppHome.h"
#include "base/AtomicFile.h"
#include "base/Logger.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

namespace base {

namespace {

// A function-local static is built on first use, so it exists even when standard() is called
// during other static initialisation.
std::mutex& standardMutex() {
    static std::mutex m;
    return m;
}

UserDefaults*& standardInstance() {
    static UserDefaults* instance = nullptr;
    return instance;
}

// Instances replaced by resetStandard() stay alive: code that kept a reference
// to the old one goes on working (on the old file) instead of crashing.
std::vector<std::unique_ptr<UserDefaults>>& retiredDefaults() {
    static std::vector<std::unique_ptr<UserDefaults>> retired;
    return retired;
}

// Converting a double outside int64_t's range is undefined, so NaN maps to 0 and values at or past
// either bound are clamped. For example, 1e30 gives the maximum and -2.9 truncates to -2.
int64_t clampToInt64(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

// Text read as a flag the way the platform's string values do: after blanks,
// a sign and leading zeros, one of Y/y/T/t or a digit 1-9 means true.
bool textAsBool(const std::string& text) {
    // Worked cases: "  -007" skips the blanks, the sign and the zeros, stops at '7' and gives
    // true. "000" and "-" run off the end and give false. "no" stops at 'n' and gives false.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    if (i >= text.size()) return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    std::lock_guard<std::mutex> lock(standardMutex());
    UserDefaults*& instance = standardInstance();
    // The new instance belongs to the retired list from the start, so clearing the pointer in
    // resetStandard() never frees it.
    if (!instance) {
        auto created = std::make_unique<UserDefaults>(AppHome::preferences() + "/defaults.cbor");
        instance = created.get();
        retiredDefaults().push_back(std::move(created));
    }
    return *instance;
}

void UserDefaults::resetStandard() {
    std::lock_guard<std::mutex> lock(standardMutex());
    standardInstance() = nullptr;
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) { load(); }

void UserDefaults::load() {
    std::lock_guard<std::mutex> lock(mutex_);
    values_ = Value::object();
    std::string contents;
    // A missing or unreadable file leaves the map empty, and the next save() writes a new file.
    switch (AtomicFile::read(path_, contents)) {
    case AtomicFile::ReadResult::Missing:
        return;
    case AtomicFile::ReadResult::Failed:
        return;  // already logged
    case AtomicFile::ReadResult::Ok:
        break;
    }
    // With exceptions off, bad bytes come back as a discarded value instead of throwing. In strict
    // mode trailing bytes also count as bad, and CBOR tags are stored rather than refused.
    Value parsed = Value::from_cbor(contents, true, false, Value::cbor_tag_handler_t::store);
    if (parsed.is_discarded() || !parsed.is_object()) {
        BLOG(Error, "defaults file " << path_ << " is corrupt (" << contents.size()
                                     << " bytes); starting empty");
        return;
    }
    values_ = std::move(parsed);
}

bool UserDefaults::save() {
    std::vector<uint8_t> bytes = Value::to_cbor(values_);
    std::error_code ec;
    auto parent = std::filesystem::path(path_).parent_path();
    // A failure to create the directory is dropped here; only the result of the write is returned.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    return AtomicFile::write(path_, std::string(bytes.begin(), bytes.end()), 0600);
}

Value UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(key);
    // A copy is returned, so the value stays valid after the lock is released. An absent key gives
    // a null Value.
    return it == values_.end() ? Value() : *it;
}

bool UserDefaults::hasKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.contains(key);
}

bool UserDefaults::arrayHasString(const std::string& key, const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_array()) return false;
    for (const auto& entry : *it) {
        if (entry.is_string() && entry.get_ref<const std::string&>() == text) return true;
    }
    return false;
}

std::string UserDefaults::stringForKey(const std::string& key) const {
    Value v = objectForKey(key);
    return v.is_string() ? v.get<std::string>() : std::string();
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
    Value v = objectForKey(key);
    // Worked cases: true gives 1, an unsigned value above the int64_t maximum gives the maximum,
    // 3.9 gives 3, "42abc" gives 42 and "abc" gives 0.
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                   ? std::numeric_limits<int64_t>::max()
                   : static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) return clampToInt64(v.get<double>());
    if (v.is_string()) return std::strtoll(v.get_ref<const std::string&>().c_str(), nullptr, 10);
    return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    Value v = objectForKey(key);
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return std::strtod(v.get_ref<const std::string&>().c_str(), nullptr);
    return 0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    Value v = objectForKey(key);
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_float()) return v.get<double>() != 0;
    // Once floats are excluded, integers of either sign are read as int64_t; a float such as 0.5
    // is caught on the line above and gives true.
    if (v.is_number()) return v.get<int64_t>() != 0;
    if (v.is_string()) return textAsBool(v.get_ref<const std::string&>());
    return false;
}

Bytes UserDefaults::dataForKey(const std::string& key) const {
    Value v = objectForKey(key);
    return v.is_binary() ? v.get_binary() : Bytes();
}

void UserDefaults::setObject(const std::string& key, Value value) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Setting null has the same effect as removing the key.
    if (value.is_null())
        values_.erase(key);
    else
        values_[key] = std::move(value);
    // The success flag of save() is dropped here; synchronize() is the call that returns it.
    save();
}

void UserDefaults::removeObject(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.erase(key);
    save();
}

void UserDefaults::removeKeysIf(const std::function<bool(const std::string&)>& pred) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Keys are gathered first and erased afterwards, so no iterator is used across an erase. When
    // nothing matches, no write happens.
    std::vector<std::string> doomed;
    for (auto it = values_.begin(); it != values_.end(); ++it)
        if (pred(it.key())) doomed.push_back(it.key());
    if (doomed.empty()) return;
    for (const auto& key : doomed) values_.erase(key);
    save();
}

Value UserDefaults::dictionaryRepresentation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_;
}

bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return save();
}

}  // namespace base
