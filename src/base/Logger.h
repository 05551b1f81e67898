#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace base {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

// The one logger. Lines read "<function> [Line <n>] <text>". The sink is
// injectable (tests capture lines); the default writes to stderr.
class Logger {
public:
    using Sink = std::function<void(LogLevel, const std::string& line)>;

    static Logger& shared();

    // nullptr restores the default. Returns once no other thread is still
    // writing to the sink it replaces, so a test may let its sink go.
    void setSink(Sink sink);
    void setLevel(LogLevel level);    // lines below it are dropped
    LogLevel level() const;
    void log(LogLevel level, const char* function, int line, const std::string& text);

    // Replaces a secret for logging: keeps nothing of it but its length.
    static std::string redact(const std::string& secret);

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;  // a line has left its sink
    std::shared_ptr<const Sink> sink_;  // each line holds it while writing
    LogLevel level_ = LogLevel::Info;
};

}  // namespace base

// BLOG(Info, "text " << value);
#define BLOG(LEVEL, EXPR)                                                              \
    do {                                                                              \
        if (::base::LogLevel::LEVEL >= ::base::Logger::shared().level()) {             \
            std::ostringstream blog_os_;                                              \
            blog_os_ << EXPR;                                                         \
            ::base::Logger::shared().log(::base::LogLevel::LEVEL, __func__, __LINE__, \
                                         blog_os_.str());                             \
        }                                                                             \
    } while (0)
