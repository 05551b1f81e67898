#pragma once
#include "base/Value.h"

#include <memory>
#include <string>

struct sqlite3_stmt;
class Database;

// A forward-only cursor over the rows of one prepared statement. It owns the
// statement (finalized on destruction) and keeps its database alive.
class DataReader {
public:
    DataReader(sqlite3_stmt* stmt, std::shared_ptr<Database> database);
    ~DataReader();
    DataReader(const DataReader&) = delete;
    DataReader& operator=(const DataReader&) = delete;

    // Steps to the next row: true when one is available; false at the end, on
    // an error (logged) and at once without a statement.
    bool read();
    // The current row's value in a column: integer, double, text, bytes, or
    // null for NULL.
    base::Value objectForColumnIndex(unsigned index);
    // The value of the first result column with exactly this name (case-
    // sensitive); null when no column has it.
    base::Value objectForColumnName(const std::string& name);
    int getColCount();
    std::string getColumnName(unsigned index);
    // Steps once and answers the first column of the first row as an integer;
    // 0 without a row, -1 without a statement.
    int count();

private:
    base::Value valueAt(int index);

    sqlite3_stmt* stmt_;
    std::shared_ptr<Database> database_;
};
