/*
 * Runs SQL for the store over one SQLite connection tied to a dispatch queue. open() picks or
 * creates the queue and opens the file on it. The execute methods compile text through a cache of
 * idle prepared statements, bind a base::Value array and step, and readers return their statements
 * to that cache when destroyed. The async variants run on the database's queue and post results
 * back to the caller's queue, holding the Database through shared_from_this, so it must be owned
 * by a std::shared_ptr. Most failures are logged with the SQL and parameters and reported as false
 * or null.
 */
#include "store/Database.h"

#include "base/GlobalQueue.h"
#include "base/Logger.h"
#include "base/MainQueue.h"
#include "base/SerialQueue.h"
#include "store/DataReader.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>

namespace {

// The parameter array as text for a log line (never throws on bad UTF-8).
std::string describe(const base::Value& parameters) {
    if (parameters.is_null()) return "(null)";
    // Indent -1 keeps the dump on one line, and the replace handler substitutes bad UTF-8 instead
    // of throwing.
    return parameters.dump(-1, ' ', false, base::Value::error_handler_t::replace);
}

// Binds one value by the binding rules; false when SQLite refuses it.
bool bindValue(sqlite3_stmt* stmt, int index, const base::Value& value) {
    // Every text and blob bind uses SQLITE_TRANSIENT, so SQLite copies the bytes; several of them
    // point into locals that die before the step.
    int rc = SQLITE_OK;
    switch (value.type()) {
    case base::Value::value_t::null:
    case base::Value::value_t::discarded:
        rc = sqlite3_bind_null(stmt, index);
        break;
    case base::Value::value_t::binary: {
        const auto& bytes = value.get_binary();
        rc = sqlite3_bind_blob64(stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
        break;
    }
    case base::Value::value_t::number_integer:
        rc = sqlite3_bind_int64(stmt, index, value.get<int64_t>());
        break;
    case base::Value::value_t::number_unsigned: {
        // JSON readers hand whole numbers over as unsigned; those that fit are
        // the signed integers they stand for.
        uint64_t u = value.get<uint64_t>();
        // Up to INT64_MAX the value binds as an integer. Above it, for example
        // 18446744073709551615, it binds as its decimal text, since SQLite integers are signed
        // 64-bit.
        if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            rc = sqlite3_bind_int64(stmt, index, static_cast<int64_t>(u));
        } else {
            std::string text = std::to_string(u);
            rc = sqlite3_bind_text(stmt, index, text.c_str(), -1, SQLITE_TRANSIENT);
        }
        break;
    }
    case base::Value::value_t::number_float:
        rc = sqlite3_bind_double(stmt, index, value.get<double>());
        break;
    case base::Value::value_t::boolean:
        // Booleans bind as the text "1" or "0", not as integers.
        rc = sqlite3_bind_text(stmt, index, value.get<bool>() ? "1" : "0", -1, SQLITE_TRANSIENT);
        break;
    case base::Value::value_t::string: {
        const auto& text = value.get_ref<const std::string&>();
        // The exact string ":NULL" stands for SQL NULL; any other string binds as UTF-8 text with
        // its full length.
        if (text == ":NULL") {
            rc = sqlite3_bind_null(stmt, index);
        } else {
            rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        break;
    }
    // Arrays and objects bind as their one-line JSON text.
    default: {
        std::string text = describe(value);
        rc = sqlite3_bind_text(stmt, index, text.c_str(), -1, SQLITE_TRANSIENT);
        break;
    }
    }
    return rc == SQLITE_OK;
}

// Used where a statement must not go back to the cache: bindings are cleared, the statement is
// reset, then finalized.
void finish(sqlite3_stmt* stmt) {
    if (!stmt) return;
    sqlite3_clear_bindings(stmt);
    sqlite3_reset(stmt);
    sqlite3_finalize(stmt);
}

// How many idle prepared statements a connection keeps. The store runs a few
// dozen distinct texts; texts made per call (IN lists of every length) come
// and go at the far end.
const size_t kKeptStatements = 64;

// DONE and ROW both count as success, so a text that returns rows still passes as a command.
bool stepSucceeded(int rc) { return rc == SQLITE_DONE || rc == SQLITE_ROW; }

}  // namespace

Database::Database() = default;

Database::~Database() {
    closeConnection();
    // The last reference can go on the database's own queue (a queued block
    // held it); a serial queue cannot be torn down by its own worker.
    if (queue_ && queue_->isCurrent()) {
        auto queue = std::move(queue_);
        base::GlobalQueue::shared()->async([queue]() mutable { queue.reset(); });
    }
}

void Database::closeConnection() {
    // Kept statements are finalized first; otherwise sqlite3_close_v2 would leave the connection
    // open until they were finalized.
    finalizeKeptStatements();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

// Takes a kept statement for the same text when there is one, removing it from the cache so no two
// callers share it. Otherwise it compiles a new statement, or answers SQLITE_MISUSE when there is
// no connection.
int Database::prepareStatement(const std::string& sql, sqlite3_stmt** stmt) {
    *stmt = nullptr;
    {
        std::lock_guard<std::mutex> lock(keptMutex_);
        auto it = keptByText_.find(sql);
        if (it != keptByText_.end()) {
            *stmt = it->second->second;
            kept_.erase(it->second);
            keptByText_.erase(it);
            return SQLITE_OK;
        }
    }
    if (!db_) return SQLITE_MISUSE;
    return sqlite3_prepare_v2(db_, sql.c_str(), -1, stmt, nullptr);
}

// Returns a finished statement to the cache: bindings are cleared, the statement is reset, then it
// is stored at the front under its text. If that text is already kept, the statement has no text
// or the connection is closed, the statement is finalized instead.
void Database::recycleStatement(sqlite3_stmt* stmt) {
    if (!stmt) return;
    sqlite3_clear_bindings(stmt);
    sqlite3_reset(stmt);
    const char* text = sqlite3_sql(stmt);
    sqlite3_stmt* dropped = stmt;
    {
        std::lock_guard<std::mutex> lock(keptMutex_);
        if (db_ && text && !keptByText_.count(text)) {
            kept_.emplace_front(text, stmt);
            keptByText_.emplace(kept_.front().first, kept_.begin());
            dropped = nullptr;
            // Past 64 idle statements, the one returned least recently (at the back) is finalized;
            // for example, the 65th distinct text pushes out the oldest.
            if (kept_.size() > kKeptStatements) {
                dropped = kept_.back().second;
                keptByText_.erase(kept_.back().first);
                kept_.pop_back();
            }
        }
    }
    if (dropped) sqlite3_finalize(dropped);
}

void Database::finalizeKeptStatements() {
    std::list<std::pair<std::string, sqlite3_stmt*>> kept;
    {
        std::lock_guard<std::mutex> lock(keptMutex_);
        keptByText_.clear();
        // The list is swapped out under the lock and finalized afterwards, so finalization never
        // holds keptMutex_.
        kept.swap(kept_);
    }
    for (auto& entry : kept) sqlite3_finalize(entry.second);
}

bool Database::open(const std::string& path, bool usingCurrentThread) {
    // path_ is replaced only by a non-empty path.
    if (!path.empty()) path_ = path;
    if (!usingCurrentThread) {
        // A store call waits for its block anyway: when nothing else is
        // queued the block runs on the caller's thread (the queue current
        // there), sparing two thread hand-overs per call.
        queue_ = base::SerialQueue::create("sqlite3_queue", base::SerialQueue::SyncMode::OnCallerWhenIdle);
    } else {
        // With usingCurrentThread, the caller's own queue becomes the database's queue; without a
        // current queue, the open fails before touching SQLite.
        base::DispatchQueue* current = base::DispatchQueue::current();
        if (!current) {
            BLOG(Error, "open:usingCurrentThread: no current queue for " << path);
            return false;
        }
        queue_ = current->shared_from_this();
    }
    bool opened = false;
    auto work = [&] {
        sqlite3* handle = nullptr;
        int rc = sqlite3_open(path.c_str(), &handle);
        if (rc == SQLITE_OK) {
            db_ = handle;
            opened = true;
            // kBusyTimeout is in seconds and SQLite takes milliseconds; for example, 2.5 becomes
            // 2500.
            sqlite3_busy_timeout(handle, static_cast<int>(kBusyTimeout * 1000));
        } else {
            BLOG(Error, "open " << path << " failed: "
                                << (handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc)));
            sqlite3_close(handle);
        }
    };
    // Runs inline when already on the queue, since a sync onto the current serial queue would wait
    // on itself.
    if (usingCurrentThread || queue_->isCurrent()) {
        work();
    } else {
        queue_->sync(work);
    }
    return opened;
}

// Uses the same seconds-to-milliseconds conversion. It runs on the database's queue, or inline
// when there is no queue yet or that queue is current; with a closed connection it does nothing.
void Database::setBusyTimeout(double seconds) {
    auto work = [&] {
        if (db_) sqlite3_busy_timeout(db_, static_cast<int>(seconds * 1000));
    };
    if (!queue_ || queue_->isCurrent()) {
        work();
    } else {
        queue_->sync(work);
    }
}

bool Database::close() {
    bool result = true;
    auto work = [&] {
        if (!db_) return;
        // Kept statements are not cursors: they go first, so only a cursor
        // still open can hold the connection.
        finalizeKeptStatements();
        // sqlite3_close fails while a reader still holds an unfinalized statement; in that case
        // db_ stays set and close() reports false.
        if (sqlite3_close(db_) == SQLITE_OK) {
            db_ = nullptr;
        } else {
            result = false;
        }
    };
    if (!queue_ || queue_->isCurrent()) {
        work();
    } else {
        queue_->sync(work);
    }
    return result;
}

sqlite3* Database::dbInstance() const { return db_; }

base::QueuePtr Database::getCurrentQueue() const { return queue_; }

std::string Database::lastErrorMessage() const { return db_ ? sqlite3_errmsg(db_) : ""; }

bool Database::setParameters(sqlite3_stmt* stmt, const base::Value& parameters) {
    int needed = stmt ? sqlite3_bind_parameter_count(stmt) : 0;
    // A null or empty parameter list fits only a statement with no placeholders.
    if (parameters.is_null() || (parameters.is_array() && parameters.empty())) {
        return needed == 0;  // "参数为空。默认情况下不允许。"
    }
    if (!parameters.is_array()) return false;
    // The array must match the placeholder count exactly; for example, two "?" need exactly two
    // values, and extra values are refused, not ignored.
    if (parameters.size() != static_cast<size_t>(needed)) {
        return false;  // "参数错误，需要 %d 个参数， 但传入了 %lu 个参数"
    }
    for (int i = 0; i < needed; ++i) {
        // SQLite numbers parameters from 1, hence i + 1.
        if (!bindValue(stmt, i + 1, parameters[static_cast<size_t>(i)])) return false;
    }
    return true;
}

bool Database::executeNonQuery(const std::string& sql, const base::Value& parameters) {
    if (sql.empty()) {
        BLOG(Error, "executeNonQuery and sqlName is nil");
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    std::string failure;
    std::string sqliteError;
    // Each check runs only if the ones before it passed, and the first failure found is the one
    // logged.
    if (!db_) {
        failure = "NSDatabaseException: no open connection";
    } else if (prepareStatement(sql, &stmt) != SQLITE_OK || !stmt) {
        failure = "NSDatabaseException: statement does not compile";
        sqliteError = lastErrorMessage();
    } else if (!setParameters(stmt, parameters)) {
        failure = "NSDatabaseException: parameters do not fit the statement";
        sqliteError = lastErrorMessage();
    } else {
        // A single step: a text holding several statements runs only its first, because
        // sqlite3_prepare_v2 compiles only that one.
        int rc = sqlite3_step(stmt);
        if (!stepSucceeded(rc)) {
            failure = std::string("NSDatabaseException: step failed (") + sqlite3_errstr(rc) + ")";
            sqliteError = lastErrorMessage();
        }
    }
    // The statement goes back to the cache on success and failure alike; a null statement is
    // ignored.
    recycleStatement(stmt);
    if (failure.empty()) return true;
    BLOG(Error, "executeNonQuery:withParameters: cast an Error! \nSQL:"
                    << sql << "\nandObjs:" << describe(parameters) << "\n"
                    << failure << " at Database::executeNonQuery\n"
                    << sqliteError);
    return false;
}

bool Database::executeBulkInsert(const std::string& sql, const base::Value& parameterRows) {
    // A value that is neither null nor an array reaches runBulk with no binder, which then reports
    // that the rows are not a list. A null value means zero rows.
    if (!parameterRows.is_null() && !parameterRows.is_array()) {
        return runBulk(sql, 0, nullptr, nullptr);
    }
    size_t rows = parameterRows.is_array() ? parameterRows.size() : 0;
    return runBulk(
        sql, rows, [&](sqlite3_stmt* stmt, size_t i) { return setParameters(stmt, parameterRows[i]); },
        [&](size_t i) { return parameterRows[i]; });
}

bool Database::executeBulkInsert(const std::string& sql, size_t width, const std::vector<const base::Value*>& values) {
    // The values form a flat list of rows, each width values long; for example, seven values of
    // width 3 give two rows and the seventh value is ignored, while width 0 gives no rows.
    size_t rows = width ? values.size() / width : 0;
    auto rowForLog = [&](size_t row) {
        base::Value list = base::Value::array();
        for (size_t i = row * width; i < (row + 1) * width && i < values.size(); ++i) {
            list.push_back(values[i] ? *values[i] : base::Value());
        }
        return list;
    };
    return runBulk(
        sql, rows,
        [&](sqlite3_stmt* stmt, size_t row) {
            // The statement must have exactly width placeholders; a null pointer in the list binds
            // NULL through absent.
            if (static_cast<size_t>(sqlite3_bind_parameter_count(stmt)) != width) return false;
            static const base::Value absent;
            for (size_t i = 0; i < width; ++i) {
                const base::Value* value = values[row * width + i];
                if (!bindValue(stmt, static_cast<int>(i + 1), value ? *value : absent)) return false;
            }
            return true;
        },
        rowForLog);
}

// The shared loop of both bulk inserts: one compiled statement is bound and stepped once per row,
// and the first failing row stops the loop. Rows stepped before it stay applied, since no
// transaction is opened here.
bool Database::runBulk(const std::string& sql, size_t rowCount,
                       const std::function<bool(sqlite3_stmt*, size_t)>& bindRow,
                       const std::function<base::Value(size_t)>& rowForLog) {
    if (sql.empty()) {
        BLOG(Error, "executeNonQuery and sqlName is nil");
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    std::string failure;
    std::string sqliteError;
    base::Value failedRow;
    if (!db_) {
        failure = "NSDatabaseException: no open connection";
    } else if (prepareStatement(sql, &stmt) != SQLITE_OK || !stmt) {
        failure = "NSDatabaseException: statement does not compile";
        sqliteError = lastErrorMessage();
    } else if (!bindRow) {
        failure = "NSDatabaseException: the rows are not a list";
    } else {
        for (size_t row = 0; row < rowCount; ++row) {
            if (!bindRow(stmt, row)) {
                failure = "NSDatabaseException: parameters do not fit the statement";
                failedRow = rowForLog(row);
                break;
            }
            int rc = sqlite3_step(stmt);
            if (!stepSucceeded(rc)) {
                failure = std::string("NSDatabaseException: step failed (") + sqlite3_errstr(rc) + ")";
                sqliteError = lastErrorMessage();
                failedRow = rowForLog(row);
                break;
            }
            // Reset lets the same statement step again for the next row; every row binds all
            // placeholders, so no old value carries over.
            sqlite3_reset(stmt);
        }
    }
    recycleStatement(stmt);
    if (failure.empty()) return true;
    // Only the failing row is logged: a bulk list can hold a whole history.
    BLOG(Error, "executeBulkInsert:withParameters: cast an Error! \nSQL:"
                    << sql << "\nandObjs:" << describe(failedRow) << "\n"
                    << failure << " at Database::executeBulkInsert\n"
                    << sqliteError);
    return false;
}

// Compiles and binds without stepping, handing the statement to a DataReader that shares ownership
// of this Database.
std::shared_ptr<DataReader> Database::prepareReader(const std::string& sql,
                                                    const base::Value& parameters,
                                                    bool logErrors) {
    sqlite3_stmt* stmt = nullptr;
    int rc = db_ ? prepareStatement(sql, &stmt) : SQLITE_MISUSE;
    if (rc != SQLITE_OK) {
        if (logErrors) {
            BLOG(Error, lastErrorMessage() << ", ON\n" << sql << "\nWith\n" << describe(parameters));
        }
        if (stmt) {
            std::string message = lastErrorMessage();
            finish(stmt);
            if (logErrors) {
                BLOG(Error, "executeReader:withParameters: cast a " << message << " Error! \nSQL:"
                                << sql << "\nandObjs:" << describe(parameters)
                                << "\nNSDatabaseException at Database::executeReader");
            }
            return nullptr;
        }
        // After a failed compile the code goes on with a null statement. Empty parameters then
        // give a reader whose read() is false at once, and any other parameters give null.
        stmt = nullptr;
    }
    if (!setParameters(stmt, parameters)) {
        if (logErrors) {
            BLOG(Error, "executeReader:withParameters: cast a " << lastErrorMessage()
                            << " Error! \nSQL:" << sql << "\nandObjs:" << describe(parameters)
                            << "\nNSCheckParameterException at Database::executeReader");
        }
        // The compiled statement still goes back to the cache after its bindings failed.
        recycleStatement(stmt);
        return nullptr;
    }
    return std::make_shared<DataReader>(stmt, shared_from_this());
}

std::shared_ptr<DataReader> Database::executeReader(const std::string& sql,
                                                    const base::Value& parameters) {
    if (sql.empty()) {
        BLOG(Error, "executeReader and sqlName is nil");
        return nullptr;
    }
    return prepareReader(sql, parameters, true);
}

bool Database::checkExistsOnTable(const std::optional<std::string>& table,
                                  const std::optional<std::string>& column) {
    if (!table || !column || !db_) return false;
    // Returns true only when this select compiles, which means the table and column exist. Nothing
    // is stepped, and the statement bypasses the cache and is finalized at once.
    std::string sql = "select " + *column + " from " + *table + ";";
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK;
}

// Compiles through the cache and steps once. On failure, error gets the connection's message, or
// the code's text when there is no connection.
bool Database::runCommand(const std::string& sql, std::string* error) {
    sqlite3_stmt* stmt = nullptr;
    int rc = db_ ? prepareStatement(sql, &stmt) : SQLITE_MISUSE;
    if (rc == SQLITE_OK && stmt) rc = sqlite3_step(stmt);
    bool ok = stmt && stepSucceeded(rc);
    if (!ok && error) *error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    recycleStatement(stmt);
    return ok;
}

void Database::execCommand(const std::string& sql) {
    if (sql.empty()) {
        BLOG(Error, "execCommand and sqlName is nil");
        return;
    }
    // sqlite3_exec runs every statement in the text, unlike the single-step methods, and its
    // result is discarded.
    if (db_) sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

namespace {
// Results go back to the queue the call was made on, or to the main queue when the calling thread
// runs no queue.
base::QueuePtr callersQueue() {
    if (base::DispatchQueue* current = base::DispatchQueue::current()) {
        return current->shared_from_this();
    }
    return base::MainQueue::shared();
}
}  // namespace

void Database::asyncExecuteNonQuery(const std::string& sql, const base::Value& parameters,
                                    std::function<void(bool)> onFinished) {
    // Without a connection or queue, the callback runs at once on the calling thread with false.
    if (!db_ || !queue_) {
        if (onFinished) onFinished(false);
        return;
    }
    auto back = callersQueue();
    auto self = shared_from_this();
    // The copies of sql, parameters and self keep everything the block needs alive until it runs,
    // even if the caller drops its Database reference.
    queue_->async([self, sql, parameters, onFinished, back] {
        bool ok = self->executeNonQuery(sql, parameters);
        if (onFinished) back->async([onFinished, ok] { onFinished(ok); });
    });
}

void Database::asyncExecuteReader(const std::string& sql, const base::Value& parameters,
                                  std::function<void(std::shared_ptr<DataReader>)> block) {
    if (!block) return;
    if (!db_ || !queue_) {
        block(nullptr);
        return;
    }
    auto back = callersQueue();
    auto self = shared_from_this();
    queue_->async([self, sql, parameters, block, back] {
        // An empty text gives a null reader, and prepare errors are not logged here. The reader is
        // made on the database's queue and handed to block on the caller's queue.
        auto reader = sql.empty() ? nullptr : self->prepareReader(sql, parameters, false);
        back->async([block, reader] { block(reader); });
    });
}
