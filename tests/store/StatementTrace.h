#pragma once
// Records the SQL text of every statement that starts on one SQLite
// connection while it is alive, leaving out transaction control ("begin",
// "commit", "rollback"). Used to look at the statements a store call really
// runs: their query plans in tests, the same statements run bare in the
// benchmark.
#include <sqlite3.h>

#include <cctype>
#include <mutex>
#include <string>
#include <vector>

class StatementTrace {
public:
    explicit StatementTrace(sqlite3* db) : db_(db) {
        if (db_) sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementTrace::onEvent, this);
    }
    ~StatementTrace() {
        if (db_) sqlite3_trace_v2(db_, 0, nullptr, nullptr);
    }
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    std::vector<std::string> statements() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return statements_;
    }

private:
    static int onEvent(unsigned type, void* context, void* statement, void*) {
        if (type != SQLITE_TRACE_STMT || !statement) return 0;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (!sql) return 0;
        std::string text(sql);
        std::string first;
        for (char c : text) {
            if (std::isspace(static_cast<unsigned char>(c))) {
                if (!first.empty()) break;
                continue;
            }
            first += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (first == "begin" || first == "commit" || first == "rollback" || first == "end") return 0;
        auto* self = static_cast<StatementTrace*>(context);
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->statements_.push_back(std::move(text));
        return 0;
    }

    sqlite3* db_;
    mutable std::mutex mutex_;
    std::vector<std::string> statements_;
};
