#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Lines recorded from any thread, and a bounded wait for what a test expects
// to see. The bound only keeps a broken test from hanging.
class EventLog {
public:
    void add(const std::string& line) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        }
        cv_.notify_all();
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    size_t count(const std::string& line) const {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (const auto& l : lines_) n += l == line;
        return n;
    }
    bool contains(const std::string& line) const { return count(line) > 0; }
    // True once pred holds on the lines; false after `seconds`.
    bool waitFor(const std::function<bool(const std::vector<std::string>&)>& pred, double seconds = 20) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return pred(lines_); });
    }
    bool waitFor(const std::string& line, double seconds = 20) {
        return waitFor([&](const std::vector<std::string>& ls) {
            for (const auto& l : ls) if (l == line) return true;
            return false;
        }, seconds);
    }

    // Polls a condition that no log line announces.
    static bool eventually(const std::function<bool()>& pred, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> lines_;
};
