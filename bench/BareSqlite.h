#pragma once
// Plain SQLite, for the baselines of the store benchmark: a connection of its
// own on the store's file, statements prepared once and then only bound,
// stepped and reset, every column of every row read once.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

using BareValue = std::variant<std::nullptr_t, int64_t, double, std::string>;

class BareConnection {
public:
    explicit BareConnection(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
    }
    ~BareConnection() { sqlite3_close_v2(db_); }
    BareConnection(const BareConnection&) = delete;
    BareConnection& operator=(const BareConnection&) = delete;

    sqlite3* handle() const { return db_; }
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db_));
        }
    }

private:
    sqlite3* db_ = nullptr;
};

class BareStatement {
public:
    BareStatement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
        }
    }
    ~BareStatement() { sqlite3_finalize(stmt_); }
    BareStatement(BareStatement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    BareStatement(const BareStatement&) = delete;
    BareStatement& operator=(const BareStatement&) = delete;

    int parameterCount() const { return sqlite3_bind_parameter_count(stmt_); }
    // The name of parameter i (from 1) without its ":" and trailing digits:
    // ":State1" is "State".
    std::string parameterBase(int i) const {
        const char* name = sqlite3_bind_parameter_name(stmt_, i);
        std::string base = name ? name + 1 : "";
        while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.pop_back();
        return base;
    }
    void bind(int i, const BareValue& value) {
        switch (value.index()) {
        case 0: sqlite3_bind_null(stmt_, i); break;
        case 1: sqlite3_bind_int64(stmt_, i, std::get<int64_t>(value)); break;
        case 2: sqlite3_bind_double(stmt_, i, std::get<double>(value)); break;
        default: {
            const auto& text = std::get<std::string>(value);
            sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        }
    }
    // Steps through every row, reading each column by its type; answers a
    // checksum of what it read so nothing is left unread.
    int64_t readAll() {
        int64_t sum = 0;
        while (sqlite3_step(stmt_) == SQLITE_ROW) {
            int columns = sqlite3_column_count(stmt_);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt_, c)) {
                case SQLITE_INTEGER: sum += sqlite3_column_int64(stmt_, c); break;
                case SQLITE_FLOAT: sum += static_cast<int64_t>(sqlite3_column_double(stmt_, c)); break;
                case SQLITE_TEXT: {
                    const unsigned char* text = sqlite3_column_text(stmt_, c);
                    sum += sqlite3_column_bytes(stmt_, c) + (text ? text[0] : 0);
                    break;
                }
                case SQLITE_BLOB:
                    sqlite3_column_blob(stmt_, c);
                    sum += sqlite3_column_bytes(stmt_, c);
                    break;
                default: break;
                }
            }
        }
        sqlite3_reset(stmt_);
        return sum;
    }
    // One row of a batched write.
    void step() {
        int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errstr(rc));
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The statements of one store call, run bare: each prepared once, its
// parameters bound by name from `values` on every run.
class BareQuery {
public:
    BareQuery(sqlite3* db, const std::vector<std::string>& statements, std::map<std::string, BareValue> values)
        : values_(std::move(values)) {
        for (const auto& sql : statements) {
            BareStatement statement(db, sql);
            std::vector<const BareValue*> bound;
            for (int i = 1; i <= statement.parameterCount(); ++i) {
                auto it = values_.find(statement.parameterBase(i));
                if (it == values_.end()) throw std::runtime_error("no value for " + statement.parameterBase(i));
                bound.push_back(&it->second);
            }
            statements_.push_back(std::move(statement));
            parameters_.push_back(std::move(bound));
        }
    }
    int64_t run() {
        int64_t sum = 0;
        for (size_t s = 0; s < statements_.size(); ++s) {
            for (size_t i = 0; i < parameters_[s].size(); ++i) {
                statements_[s].bind(static_cast<int>(i + 1), *parameters_[s][i]);
            }
            sum += statements_[s].readAll();
        }
        return sum;
    }

private:
    std::map<std::string, BareValue> values_;
    std::vector<BareStatement> statements_;
    std::vector<std::vector<const BareValue*>> parameters_;
};
