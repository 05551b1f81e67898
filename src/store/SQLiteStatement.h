#pragma once
#include "base/Value.h"

#include <memory>
#include <string>

struct sqlite3_stmt;
class Database;

// A statement handle beside its database. Unused: binding does nothing and
// execute answers false.
class SQLiteStatement {
public:
    SQLiteStatement(sqlite3_stmt* stmt, std::shared_ptr<Database> database);

    void bindParameter(const std::string& name, const base::Value& value);
    bool execute();

private:
    sqlite3_stmt* stmt_;
    std::shared_ptr<Database> database_;
};
