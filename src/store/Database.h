#pragma once
#include "base/DispatchQueue.h"
#include "base/Value.h"

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class DataReader;

// One SQLite connection and the serial queue every statement of it runs on.
//
// Parameter arrays are base::Value arrays: element i binds to parameter i + 1.
// null and the text ":NULL" bind NULL, bytes a BLOB, integers a 64-bit
// integer, doubles a double, booleans and other numbers their decimal text,
// texts their UTF-8, anything else its JSON text.
class Database : public std::enable_shared_from_this<Database> {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file (read-write, created when missing). usingCurrentThread
    // false: on a new serial queue "sqlite3_queue"; true: the caller's queue
    // becomes the database's queue.
    // Another reader or writer of the file (a backup, a second tool, the
    // user's sqlite3) holding it is waited for up to the busy time-out
    // (kBusyTimeout unless set) before a statement reports "database is
    // locked".
    bool open(const std::string& path, bool usingCurrentThread);
    static constexpr double kBusyTimeout = 5;
    // Seconds; on the database's queue.
    void setBusyTimeout(double seconds);
    // Closes the connection on its queue. false while cursors are still open;
    // true when already closed.
    bool close();

    sqlite3* dbInstance() const;
    base::QueuePtr getCurrentQueue() const;
    const std::string& path() const { return path_; }

    // One statement, stepped once. false (and one log line) when it does not
    // compile, the parameters do not fit, or the step fails.
    bool executeNonQuery(const std::string& sql, const base::Value& parameters = nullptr);
    // One statement prepared once and stepped once per inner parameter array.
    // Stops at the first failing row (rows before it stay applied).
    bool executeBulkInsert(const std::string& sql, const base::Value& parameterRows);
    // The same with the rows laid out flat: `values` holds `width` values for
    // each row in turn, by address (nullptr binds NULL), so nothing is copied.
    bool executeBulkInsert(const std::string& sql, size_t width, const std::vector<const base::Value*>& values);
    // A cursor over the statement's rows, or nullptr when binding fails.
    std::shared_ptr<DataReader> executeReader(const std::string& sql,
                                              const base::Value& parameters = nullptr);
    // Whether "select <column> from <table>;" compiles. Both names are the
    // store's own identifiers, never outside input.
    bool checkExistsOnTable(const std::optional<std::string>& table,
                            const std::optional<std::string>& column);
    // Runs one or more statements, ignoring the result.
    void execCommand(const std::string& sql);
    // Runs one statement without parameters (such as "commit transaction"),
    // kept prepared for the next time; false, with SQLite's message in
    // *error, when it fails.
    bool runCommand(const std::string& sql, std::string* error = nullptr);

    void asyncExecuteNonQuery(const std::string& sql, const base::Value& parameters,
                              std::function<void(bool)> onFinished);
    void asyncExecuteReader(const std::string& sql, const base::Value& parameters,
                            std::function<void(std::shared_ptr<DataReader>)> block);

    // Binds the array to the statement's parameters; false (silently) when the
    // count differs or SQLite refuses a value.
    bool setParameters(sqlite3_stmt* stmt, const base::Value& parameters);

    // SQLite's latest error message ("" without a connection).
    std::string lastErrorMessage() const;

private:
    friend class DataReader;

    void closeConnection();
    // A statement for the text: a kept one when there is one, else newly
    // prepared (SQLite's result code; *stmt null when it does not compile).
    int prepareStatement(const std::string& sql, sqlite3_stmt** stmt);
    // Clears and resets a statement this connection prepared and keeps it for
    // the next use of the same text (only the most recently used are kept).
    void recycleStatement(sqlite3_stmt* stmt);
    void finalizeKeptStatements();
    // The walk shared by both bulk forms: binds and steps rows 0..rowCount-1.
    bool runBulk(const std::string& sql, size_t rowCount, const std::function<bool(sqlite3_stmt*, size_t)>& bindRow,
                 const std::function<base::Value(size_t)>& rowForLog);
    std::shared_ptr<DataReader> prepareReader(const std::string& sql,
                                              const base::Value& parameters, bool logErrors);

    base::QueuePtr queue_;
    sqlite3* db_ = nullptr;
    std::string path_;
    // Idle prepared statements by SQL text, most recently used first. Used on
    // the database's queue; a cursor let go elsewhere also hands its statement
    // back, hence the lock.
    std::mutex keptMutex_;
    std::list<std::pair<std::string, sqlite3_stmt*>> kept_;
    std::unordered_map<std::string_view, std::list<std::pair<std::string, sqlite3_stmt*>>::iterator> keptByText_;
};
