#pragma once
#include "im/model/Message.h"

#include "base/NotificationCenter.h"
#include "base/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Records the named notifications of the default centre, from any thread,
// with whether each was posted on the main thread.
class NotificationLog {
public:
    struct Entry {
        std::string name;
        base::Value object;
        base::Value userInfo;
        std::shared_ptr<Message> message;  // for notifications that carry one
        bool onMain = false;
    };

    explicit NotificationLog(std::vector<std::string> names);
    ~NotificationLog();
    NotificationLog(const NotificationLog&) = delete;
    NotificationLog& operator=(const NotificationLog&) = delete;

    std::vector<Entry> entries() const;
    std::vector<Entry> named(const std::string& name) const;
    size_t count(const std::string& name) const;
    // The names in order, optionally only those in `only`.
    std::vector<std::string> sequence(const std::vector<std::string>& only = {}) const;
    void clear();

    // Runs the main queue until `pred` holds (false after `seconds`).
    static bool runUntil(const std::function<bool()>& pred, double seconds = 10);
    // Runs the main queue until `count` notifications of the name arrived.
    bool waitFor(const std::string& name, size_t count = 1, double seconds = 10) const;

private:
    std::vector<std::string> names_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};
