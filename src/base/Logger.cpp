#include "base/Logger.h"

#include <cstdio>

namespace base {

namespace {

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "DEBUG";
        case LogLevel::Info: return "INFO";
        case LogLevel::Warn: return "WARN";
        case LogLevel::Error: return "ERROR";
    }
    return "?";
}

void writeToStderr(LogLevel level, const std::string& line) {
    std::string out = std::string("[") + levelName(level) + "] " + line + "\n";
    std::fwrite(out.data(), 1, out.size(), stderr);
}

// One log call is one line: text from outside (stanzas, server replies)
// cannot start a line of its own.
std::string oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

}  // namespace

Logger& Logger::shared() {
    // Never destroyed: anything may log during static teardown.
    static auto* logger = new Logger();
    return *logger;
}

void Logger::setSink(Sink sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = std::move(sink);
}

void Logger::setLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(mutex_);
    level_ = level;
}

LogLevel Logger::level() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return level_;
}

void Logger::log(LogLevel level, const char* function, int line, const std::string& text) {
    Sink sink;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (level < level_) return;
        sink = sink_;
    }
    const std::string formatted = std::string(function ? function : "?") + " [Line " +
                                  std::to_string(line) + "] " + oneLine(text);
    // Called without the lock: a sink may log in turn.
    if (sink)
        sink(level, formatted);
    else
        writeToStderr(level, formatted);
}

std::string Logger::redact(const std::string& secret) {
    return "<redacted " + std::to_string(secret.size()) + ">";
}

}  // namespace base
