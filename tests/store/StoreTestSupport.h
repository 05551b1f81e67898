#pragma once
// Fixtures for the store tests: a temporary home with a virtual clock, a user
// store opened on a real file in it, a second raw SQLite connection to look at
// the file, and a capture of log lines.
#include "base/Logger.h"
#include "base/Value.h"
#include "base/VirtualClock.h"
#include "store/AppBundle.h"
#include "store/BuildSettings.h"
#include "store/IMDataManager.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Captures every log line while alive.
class LogCapture {
public:
    LogCapture() {
        base::Logger::shared().setSink([this](base::LogLevel, const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() { base::Logger::shared().setSink(nullptr); }

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    size_t count() const { return lines().size(); }
    size_t countContaining(const std::string& text) const {
        size_t n = 0;
        for (const auto& line : lines()) n += line.find(text) != std::string::npos;
        return n;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A plain SQLite connection of the test's own, to prepare and inspect files.
class RawDb {
public:
    explicit RawDb(const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << path;
    }
    ~RawDb() { sqlite3_close_v2(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (error ? error : "");
        }
        sqlite3_free(error);
    }

    // Rows as texts; NULL as nullopt.
    using Row = std::vector<std::optional<std::string>>;
    std::vector<Row> query(const std::string& sql) {
        std::vector<Row> rows;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return rows;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
                    row.push_back(std::nullopt);
                } else {
                    row.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))));
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return rows;
    }
    // The first column of the first row ("" when none, "NULL" for NULL).
    std::string scalar(const std::string& sql) {
        auto rows = query(sql);
        if (rows.empty() || rows[0].empty()) return "";
        return rows[0][0].value_or("NULL");
    }
    // The storage class of the first column of the first row.
    std::string typeOf(const std::string& sql) { return scalar("select typeof((" + sql + "))"); }

private:
    sqlite3* db_ = nullptr;
};

// A temporary home with a virtual clock and the user's store open on
// Documents/alice@example.com/data.dat, domain "example.com".
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_shared<base::VirtualClock>(1700000000.0);
        base::Clock::setShared(clock_);
        AppBundle::setBundleVersion("25");
        dbPath_ = userPath("alice@example.com");
        store_ = IMDataManager::shareInstanceWihtDBPath(dbPath_);
        store_->setDomain("example.com");
    }
    void TearDown() override {
        if (auto open = IMDataManager::shareInstance()) open->closeDataBase();
        store_.reset();
        base::Clock::setShared(nullptr);
        AppBundle::setBundleVersion(BuildSettings::kBundleVersion);
    }

    std::string userPath(const std::string& folder) const {
        std::string dir = home_.path() + "/Documents/" + folder;
        std::filesystem::create_directories(dir);
        return dir + "/data.dat";
    }
    RawDb raw() const { return RawDb(dbPath_); }

    TempHome home_;
    std::shared_ptr<base::VirtualClock> clock_;
    std::string dbPath_;
    std::shared_ptr<IMDataManager> store_;
};
