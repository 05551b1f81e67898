/*
 * Tests the shared logger, mostly through LogCapture. It covers the "function [Line n] text"
 * format of BLOG, level filtering, BLOG skipping its stream expression below the level, escaping
 * of newlines and carriage returns, a sink that logs again, setSink waiting for lines in flight,
 * and redact. The tests that set a sink directly clear it before they end.
 */
#include "base/Logger.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using base::Logger;
using base::LogLevel;

namespace {

TEST(LoggerTest, BlogWritesFunctionLineAndTextToTheSink) {
    basetest::LogCapture log;
    // The BLOG call sits on the next line, and that is the line number it must report.
    const int line = __LINE__ + 1;
    BLOG(Info, "connected to " << "host" << ':' << 5222);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, LogLevel::Info);
    // The reported function is TestBody, the method gtest generates for a test body, so BLOG is
    // expected to use the bare function name.
    EXPECT_EQ(lines[0].second, "TestBody [Line " + std::to_string(line) + "] connected to host:5222");
}

struct LevelCase {
    const char* name;
    LogLevel threshold;
    std::vector<std::string> kept;
};

// Failure messages then show the case name instead of raw bytes.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class LoggerLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LoggerLevelTest, DropsLinesBelowTheLevel) {
    basetest::LogCapture log;
    Logger::shared().setLevel(GetParam().threshold);
    EXPECT_EQ(Logger::shared().level(), GetParam().threshold);
    Logger::shared().log(LogLevel::Debug, "f", 1, "debug");
    Logger::shared().log(LogLevel::Info, "f", 1, "info");
    Logger::shared().log(LogLevel::Warn, "f", 1, "warn");
    Logger::shared().log(LogLevel::Error, "f", 1, "error");
    std::vector<std::string> kept;
    for (const auto& text : log.texts()) kept.push_back(text.substr(text.rfind(' ') + 1));
    EXPECT_EQ(kept, GetParam().kept);
}

// The name generator labels each instance after its case, such as Warn.
INSTANTIATE_TEST_SUITE_P(
    Levels, LoggerLevelTest,
    ::testing::Values(LevelCase{"Debug", LogLevel::Debug, {"debug", "info", "warn", "error"}},
                      LevelCase{"Info", LogLevel::Info, {"info", "warn", "error"}},
                      LevelCase{"Warn", LogLevel::Warn, {"warn", "error"}},
                      LevelCase{"Error", LogLevel::Error, {"error"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoggerTest, BlogDoesNotEvaluateItsTextBelowTheLevel) {
    basetest::LogCapture log;
    Logger::shared().setLevel(LogLevel::Warn);
    int evaluated = 0;
    // The counter would rise only if the stream expression were built, and a Debug line at Warn
    // level must skip it.
    BLOG(Debug, "costly " << ++evaluated);
    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST(LoggerTest, TextFromOutsideCannotForgeAnotherLine) {
    basetest::LogCapture log;
    Logger::shared().log(LogLevel::Info, "onMessage", 7, "hi\nfake [Line 1] admin\r!");
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 1u);
    // The newline and carriage return appear as the two-character escapes \n and \r, so the forged
    // text stays inside one line.
    EXPECT_EQ(texts[0], "onMessage [Line 7] hi\\nfake [Line 1] admin\\r!");
}

TEST(LoggerTest, ASinkMayLogInTurn) {
    std::vector<std::string> seen;
    Logger::shared().setSink([&](LogLevel, const std::string& line) {
        seen.push_back(line);
        // The size check stops the recursion after one nested line, which is expected to reach the
        // sink after the outer line.
        if (seen.size() == 1) Logger::shared().log(LogLevel::Info, "sink", 2, "nested");
    });
    Logger::shared().log(LogLevel::Info, "outer", 1, "first");
    Logger::shared().setSink(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"outer [Line 1] first", "sink [Line 2] nested"}));
}

// A test's sink captures its locals: once it is replaced, no other thread
// may still be writing to it.
TEST(LoggerTest, ReplacingASinkWaitsForLinesStillBeingWritten) {
    auto& logger = base::Logger::shared();
    std::atomic<bool> entered{false}, finished{false};
    logger.setSink([&](base::LogLevel, const std::string&) {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    });
    std::thread writer([] { BLOG(Info, "slow line"); });
    while (!entered) std::this_thread::yield();
    // setSink is expected to block until the writer's call into the old sink returns, which is why
    // finished is already true.
    logger.setSink(nullptr);
    EXPECT_TRUE(finished);
    writer.join();

    // A sink that replaces itself from inside a line does not wait for itself.
    logger.setSink([&](base::LogLevel, const std::string&) { logger.setSink(nullptr); });
    // Returning from this line is the whole check, because the sink calls setSink from inside the
    // line it is writing.
    BLOG(Info, "last line");
    SUCCEED();
}

TEST(LoggerTest, RedactKeepsOnlyTheLength) {
    for (const std::string secret : {"", "x", "hunter2", "p@ss w0rd with spaces"}) {
        const std::string shown = Logger::redact(secret);
        EXPECT_EQ(shown, "<redacted " + std::to_string(secret.size()) + ">");
        // The empty and one-character secrets are skipped because they can occur in the
        // placeholder text by chance.
        if (secret.size() > 1) {
            EXPECT_EQ(shown.find(secret), std::string::npos);
        }
    }
}

}  // namespace
