/*
 * Wraps one prepared statement as a cursor. read() steps it, the column accessors turn the current
 * row's values into base::Value by SQLite's storage class, and the destructor hands the statement
 * back to its Database for reuse, or finalizes it when there is no Database. Readers come from
 * Database::prepareReader, which binds the parameters first.
 */
#include "store/DataReader.h"

#include "base/Logger.h"
#include "store/Database.h"

#include <sqlite3.h>

#include <cstring>

DataReader::DataReader(sqlite3_stmt* stmt, std::shared_ptr<Database> database)
    : stmt_(stmt), database_(std::move(database)) {}

DataReader::~DataReader() {
    if (database_) {
        auto queue = database_->getCurrentQueue();
        // Warns when the reader is destroyed off the database's queue.
        if (queue && !queue->isCurrent()) BLOG(Warn, "asdfvvv!!");
    }
    if (stmt_) {
        // The connection keeps the statement for the next use of its text.
        if (database_) {
            database_->recycleStatement(stmt_);
        } else {
            sqlite3_finalize(stmt_);
        }
    }
}

bool DataReader::read() {
    if (!stmt_) return false;
    int rc = sqlite3_step(stmt_);
    // SQLITE_DONE ends the rows quietly; any other code is logged with the statement text and both
    // SQLite messages before returning false.
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        sqlite3* db = sqlite3_db_handle(stmt_);
        BLOG(Error, "read cast an Error! \nSQL:" << (sqlite3_sql(stmt_) ? sqlite3_sql(stmt_) : "")
                                                 << "\n" << sqlite3_errstr(rc) << "\n"
                                                 << (db ? sqlite3_errmsg(db) : ""));
    }
    return false;
}

base::Value DataReader::valueAt(int index) {
    // Chosen by the column's storage type in the current row, so one column can yield different
    // kinds from row to row.
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER:
        return static_cast<int64_t>(sqlite3_column_int64(stmt_, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, index);
    case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_column_text(stmt_, index);
        if (!text) return std::string();
        // The length comes from sqlite3_column_bytes, so text with embedded NUL bytes comes back
        // whole.
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<size_t>(sqlite3_column_bytes(stmt_, index)));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, index));
        int length = sqlite3_column_bytes(stmt_, index);
        base::Bytes data;
        // An empty blob or a null blob pointer gives an empty binary value rather than null.
        if (bytes && length > 0) data.assign(bytes, bytes + length);
        return base::Value::binary(std::move(data));
    }
    default:
        return nullptr;
    }
}

base::Value DataReader::objectForColumnIndex(unsigned index) {
    if (!stmt_) return nullptr;
    try {
        // An out-of-range index yields null instead of reaching SQLite.
        if (index >= static_cast<unsigned>(sqlite3_column_count(stmt_))) return nullptr;
        return valueAt(static_cast<int>(index));
    } catch (const std::exception& e) {
        BLOG(Error, "getValueByNumber cast a Error! " << e.what() << " at DataReader::objectForColumnIndex");
        return nullptr;
    }
}

base::Value DataReader::objectForColumnName(const std::string& name) {
    if (!stmt_) return nullptr;
    try {
        int columns = sqlite3_column_count(stmt_);
        for (int i = 0; i < columns; ++i) {
            const char* column = sqlite3_column_name(stmt_, i);
            // Names are compared as SQLite reports them, so a column renamed with AS matches by
            // its alias.
            if (column && name == column) return valueAt(i);
        }
        return nullptr;
    } catch (const std::exception& e) {
        BLOG(Error, "getValueByName cast a Error! " << e.what() << " at DataReader::objectForColumnName");
        return nullptr;
    }
}

int DataReader::getColCount() { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string DataReader::getColumnName(unsigned index) {
    if (!stmt_) return {};
    const char* name = sqlite3_column_name(stmt_, static_cast<int>(index));
    return name ? name : "";
}

int DataReader::count() {
    if (!stmt_) return -1;
    // count() consumes the first row, so a later read() moves on to the second row; it suits texts
    // like "select count(*)".
    if (!read()) return 0;
    return sqlite3_column_int(stmt_, 0);
}
