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

namespace {

// Lines this thread is writing to a sink right now.
thread_local int writingHere = 0;

}  // namespace

void Logger::setSink(Sink sink) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::shared_ptr<const Sink> old = std::move(sink_);
    if (sink) sink_ = std::make_shared<const Sink>(std::move(sink));
    if (!old) return;
    // Other threads' lines still being written hold `old`; a line of this
    // very thread (a sink that replaces itself) cannot be waited for.
    const long ownLines = writingHere;
    released_.wait(lock, [&] { return old.use_count() <= 1 + ownLines; });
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
    std::shared_ptr<const Sink> sink;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (level < level_) return;
        sink = sink_;
    }
    const std::string formatted = std::string(function ? function : "?") + " [Line " +
                                  std::to_string(line) + "] " + oneLine(text);
    if (!sink) {
        writeToStderr(level, formatted);
        return;
    }
    // Called without the lock: a sink may log in turn. Once the line is
    // written (or the sink threw) this thread lets go of the sink.
    struct Writing {
        Logger& logger;
        std::shared_ptr<const Sink>& sink;
        Writing(Logger& l, std::shared_ptr<const Sink>& s) : logger(l), sink(s) { ++writingHere; }
        ~Writing() {
            --writingHere;
            std::lock_guard<std::mutex> lock(logger.mutex_);
            sink.reset();
            logger.released_.notify_all();
        }
    } writing(*this, sink);
    (*sink)(level, formatted);
}

std::string Logger::redact(const std::string& secret) {
    return "<redacted " + std::to_string(secret.size()) + ">";
}

}  // namespace base
