/*
 * Installs a sink on the shared logger on construction and appends each (level, line) under a
 * mutex, so lines logged from other threads are collected too. Readers get copies. A second live
 * instance would replace the first one's sink.
 */
#pragma once
// Collects what the logger writes while it lives, then restores the default
// sink and level.
#include "base/Logger.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace basetest {

class LogCapture {
public:
    LogCapture() {
        // The sink captures this, so the object must stay put; deleting the copy operations also
        // suppresses implicit moves.
        base::Logger::shared().setSink([this](base::LogLevel level, const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.emplace_back(level, line);
        });
    }
    ~LogCapture() {
        base::Logger::shared().setSink(nullptr);
        base::Logger::shared().setLevel(base::LogLevel::Info);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::pair<base::LogLevel, std::string>> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        // A copy is returned so callers iterate without holding the lock while other threads may
        // still log.
        return lines_;
    }
    // The default Debug keeps every line; with Error only Error lines pass the >= comparison.
    std::vector<std::string> texts(base::LogLevel atLeast = base::LogLevel::Debug) const {
        std::vector<std::string> out;
        for (const auto& [level, line] : lines())
            if (level >= atLeast) out.push_back(line);
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<base::LogLevel, std::string>> lines_;
};

}  // namespace basetest
