/*
 * Holds a raw statement handle beside a shared pointer that keeps its database alive.
 */
#include "store/SQLiteStatement.h"

SQLiteStatement::SQLiteStatement(sqlite3_stmt* stmt, std::shared_ptr<Database> database)
    : stmt_(stmt), database_(std::move(database)) {}

void SQLiteStatement::bindParameter(const std::string&, const base::Value&) {}

bool SQLiteStatement::execute() { return false; }
