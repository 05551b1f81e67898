// The SQLite access layer: binding and reading tables, error paths, cursors,
// the manager's map and the transaction wrapper.
#include "StoreTestSupport.h"

#include "base/MainQueue.h"
#include "store/DataReader.h"
#include "store/Database.h"
#include "store/DatabaseManager.h"
#include "store/DatabaseOperator.h"
#include "store/StoreError.h"

#include <atomic>
#include <thread>

using base::Value;

namespace {

// Each test gets its own fixture: a temporary home with a database file under db/, opened through
// the manager and given table t. Column k is a text primary key, i is an integer column and v has
// no declared type, so typeof(v) shows exactly which storage class a bound value received.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = home_.path() + "/db/test.dat";
        // The folder has to exist first, because OpenByFullPath answers false for a file in a
        // missing folder, as the manager test below shows.
        std::filesystem::create_directories(home_.path() + "/db");
        ASSERT_TRUE(DatabaseManager::OpenByFullPath(path_));
        op_ = DatabaseManager::GetInstance(path_);
        ASSERT_TRUE(op_);
        run([](Database& db) {
            ASSERT_TRUE(db.executeNonQuery("create table t(k TEXT PRIMARY KEY, i INTEGER, v)"));
        });
    }
    void TearDown() override {
        // The fixture drops its own reference to the operator before closing, so that reference
        // does not keep the connection in use when CloseByFullPath runs.
        op_.reset();
        DatabaseManager::CloseByFullPath(path_);
    }
    // Every test step goes through a synchronous transaction. The block's writes are therefore
    // committed before the next RawDb call reads the file over a separate raw connection.
    void run(const DatabaseOperator::Block& block) { op_->syncUsingTransaction(block); }

    TempHome home_;
    std::string path_;
    std::shared_ptr<DatabaseOperator> op_;
};

// Each case writes its value into v through a bound parameter, then reads it back over a raw
// connection. For example, int64_t{1} << 40 stores as an integer reading 1099511627776. Both
// nullptr and the text ":NULL" store SQL NULL. Booleans store as text "1" and "0". An object
// stores as its JSON text.
TEST_F(DatabaseTest, BindsEachKindOfValueByTheBindingTable) {
    struct Case {
        const char* name;
        Value value;
        const char* storedType;
        const char* storedText;
    };
    // The case name is also the row key k. Names must therefore stay distinct, and none may
    // contain a single quote, because the checks below splice them into SQL between quotes.
    const std::vector<Case> cases = {
        {"null", nullptr, "null", "NULL"},
        {"text :NULL", ":NULL", "null", "NULL"},
        {"bytes", Value::binary({0x01, 0x00, 0xff}), "blob", "0100FF"},
        {"64-bit integer", int64_t{1} << 40, "integer", "1099511627776"},
        {"32-bit integer", -7, "integer", "-7"},
        {"whole number from JSON (unsigned)", Value::parse("42"), "integer", "42"},
        {"double", 2.5, "real", "2.5"},
        {"boolean true", true, "text", "1"},
        {"boolean false", false, "text", "0"},
        {"text", "héllo 'x' %", "text", "héllo 'x' %"},
        {"other object", Value{{"a", 1}}, "text", R"({"a":1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run([&](Database& db) {
            ASSERT_TRUE(db.executeNonQuery("insert into t(k, v) values(?, ?)", Value::array({c.name, c.value})));
        });
        RawDb raw(path_);
        std::string key = std::string("'") + c.name + "'";
        EXPECT_EQ(raw.scalar("select typeof(v) from t where k = " + key), c.storedType);
        // A blob is compared through hex(), so the bytes 01 00 ff read back as "0100FF" rather
        // than as raw, unprintable text.
        std::string text = std::string(c.storedType) == "blob"
                               ? raw.scalar("select hex(v) from t where k = " + key)
                               : raw.scalar("select v from t where k = " + key);
        EXPECT_EQ(text, c.storedText);
    }
}

// Rows are written by raw SQL, then read through the cursor, which fixes the reading table. An
// integer beyond 32 bits (9000000000) stays an integer. A real becomes a float, text becomes a
// string and a blob becomes binary. NULL becomes null, and empty text stays an empty string, not
// null.
TEST_F(DatabaseTest, ReadsEachColumnTypeByTheReadingTable) {
    RawDb(path_).exec("insert into t(k, v) values('i', 9000000000), ('f', 1000.5), ('s', 'abc'), "
                      "('b', x'00ff'), ('n', NULL), ('e', '')");
    std::map<std::string, Value> read;
    run([&](Database& db) {
        auto reader = db.executeReader("select k, v from t");
        ASSERT_TRUE(reader);
        while (reader->read()) read[reader->objectForColumnIndex(0).get<std::string>()] = reader->objectForColumnIndex(1);
    });
    EXPECT_TRUE(read["i"].is_number_integer());
    EXPECT_EQ(read["i"].get<int64_t>(), 9000000000);
    EXPECT_TRUE(read["f"].is_number_float());
    EXPECT_DOUBLE_EQ(read["f"].get<double>(), 1000.5);
    EXPECT_EQ(read["s"], "abc");
    ASSERT_TRUE(read["b"].is_binary());
    EXPECT_EQ(read["b"].get_binary(), base::Bytes({0x00, 0xff}));
    EXPECT_TRUE(read["n"].is_null());
    EXPECT_EQ(read["e"], "");
}

// Both statements have two placeholders. Sending none, zero, one or three values must make the
// write answer false and the read answer null, with exactly one log line for each call and no row
// written.
TEST_F(DatabaseTest, WrongParameterCountAnswersNoOrNothingWithOneLogLine) {
    struct Case {
        const char* name;
        Value params;
    };
    const std::vector<Case> cases = {
        {"none for two", nullptr},
        {"empty for two", Value::array()},
        {"one too few", Value::array({"a"})},
        {"one too many", Value::array({"a", 1, 2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture is created inside the loop, so log counts never carry over from one case to
        // the next.
        LogCapture log;
        bool written = true;
        std::shared_ptr<DataReader> reader;
        run([&](Database& db) {
            written = db.executeNonQuery("insert into t(k, i) values(?, ?)", c.params);
        });
        EXPECT_FALSE(written);
        EXPECT_EQ(log.count(), 1u);
        EXPECT_EQ(RawDb(path_).scalar("select count(*) from t"), "0");

        // Clearing between the write and the read lets each call's single log line be counted on
        // its own.
        log.clear();
        run([&](Database& db) { reader = db.executeReader("select * from t where k = ? and i = ?", c.params); });
        EXPECT_EQ(reader, nullptr);
        EXPECT_EQ(log.count(), 1u);
    }
}

// A statement without placeholders accepts both an absent parameter value and an empty array, so
// both rows are written and the count is 2.
TEST_F(DatabaseTest, StatementWithoutPlaceholdersTakesAbsentOrEmptyParameters) {
    run([](Database& db) {
        EXPECT_TRUE(db.executeNonQuery("insert into t(k) values('a')"));
        EXPECT_TRUE(db.executeNonQuery("insert into t(k) values('b')", Value::array()));
    });
    EXPECT_EQ(RawDb(path_).scalar("select count(*) from t"), "2");
}

TEST_F(DatabaseTest, StepFailuresAnswerNoAndLog) {
    // A plain insert on a stored key compiles and binds but fails when stepped.
    run([](Database& db) { ASSERT_TRUE(db.executeNonQuery("insert into t(k, i) values('a', 1)")); });
    LogCapture log;
    bool again = true;
    // Key 'a' is already stored, so the primary key rejects this row. The stored i stays at 1, as
    // the check below confirms.
    run([&](Database& db) { again = db.executeNonQuery("insert into t(k, i) values(?, ?)", Value::array({"a", 2})); });
    EXPECT_FALSE(again);
    EXPECT_EQ(log.countContaining("executeNonQuery:withParameters: cast an Error!"), 1u);
    EXPECT_EQ(RawDb(path_).scalar("select i from t where k = 'a'"), "1");

    log.clear();
    bool bulk = true;
    run([&](Database& db) {
        // The rows run b, a, c, so the duplicate key is the second of three. The whole call
        // answers false and logs once.
        bulk = db.executeBulkInsert("insert into t(k, i) values(?, ?)",
                                    Value::array({Value::array({"b", 1}), Value::array({"a", 3}),
                                                  Value::array({"c", 1})}));
    });
    EXPECT_FALSE(bulk);
    EXPECT_EQ(log.countContaining("executeBulkInsert:withParameters: cast an Error!"), 1u);
    // The walk stops at the failing row: b before it is applied, c after it is not.
    EXPECT_EQ(RawDb(path_).scalar("select group_concat(k) from (select k from t order by k)"), "a,b");
}

// Empty SQL and SQL that is only a comment both count as failures. The two failing executeNonQuery
// calls account for the two matching log lines.
TEST_F(DatabaseTest, EmptySqlAndUncompilableSqlAreFailures) {
    LogCapture log;
    run([&](Database& db) {
        EXPECT_FALSE(db.executeNonQuery(""));
        EXPECT_FALSE(db.executeNonQuery("   -- only a comment"));
        EXPECT_FALSE(db.executeBulkInsert("", Value::array()));
        EXPECT_EQ(db.executeReader(""), nullptr);
        // A query that does not compile, without parameters: an empty cursor.
        auto reader = db.executeReader("select nothing from nowhere");
        ASSERT_TRUE(reader);
        EXPECT_FALSE(reader->read());
        // The cursor over uncompilable SQL reports a count of -1, not 0.
        EXPECT_EQ(reader->count(), -1);
    });
    EXPECT_EQ(log.countContaining("executeNonQuery and sqlName is nil"), 2u);
    EXPECT_EQ(log.countContaining("executeReader and sqlName is nil"), 1u);
}

// Column names come from the query's aliases, and lookup by name is exact: "Count" finds 5, while
// "count" and the out-of-range index 7 both give null. With one row in t, counter->count() gives
// 1.
TEST_F(DatabaseTest, CursorColumnsByNameAreCaseSensitive) {
    RawDb(path_).exec("insert into t(k, i) values('a', 5)");
    run([](Database& db) {
        auto reader = db.executeReader("select k as Key, i as Count from t");
        ASSERT_TRUE(reader && reader->read());
        EXPECT_EQ(reader->getColCount(), 2);
        EXPECT_EQ(reader->getColumnName(1), "Count");
        EXPECT_EQ(reader->objectForColumnName("Count"), 5);
        EXPECT_TRUE(reader->objectForColumnName("count").is_null());
        EXPECT_TRUE(reader->objectForColumnIndex(7).is_null());
        auto counter = db.executeReader("select count(*) from t");
        EXPECT_EQ(counter->count(), 1);
    });
}

// Column lookup matches names case-insensitively, as SQLite identifiers do, so "I" finds column i.
// An unknown column, an unknown table or an absent table name answers false.
TEST_F(DatabaseTest, CheckExistsOnTableFollowsSqliteIdentifierRules) {
    run([](Database& db) {
        EXPECT_TRUE(db.checkExistsOnTable(std::string("t"), std::string("i")));
        EXPECT_TRUE(db.checkExistsOnTable(std::string("t"), std::string("I")));
        EXPECT_FALSE(db.checkExistsOnTable(std::string("t"), std::string("missing")));
        EXPECT_FALSE(db.checkExistsOnTable(std::string("nope"), std::string("i")));
        EXPECT_FALSE(db.checkExistsOnTable(std::nullopt, std::string("i")));
    });
}

// Opening a path that is already open answers true and keeps the same operator. Closing a path
// that was never opened answers true. A file in a missing folder fails to open and leaves nothing
// registered.
TEST_F(DatabaseTest, ManagerOpensEachPathOnceAndClosingAnUnknownPathAnswersYes) {
    EXPECT_TRUE(DatabaseManager::OpenByFullPath(path_));
    EXPECT_EQ(DatabaseManager::GetInstance(path_), op_);
    EXPECT_TRUE(DatabaseManager::CloseByFullPath(home_.path() + "/not-open.dat"));
    EXPECT_EQ(DatabaseManager::GetInstance(home_.path() + "/not-open.dat"), nullptr);
    EXPECT_FALSE(DatabaseManager::OpenByFullPath(home_.path() + "/missing-folder/x.dat"));
    EXPECT_EQ(DatabaseManager::GetInstance(home_.path() + "/missing-folder/x.dat"), nullptr);
}

TEST_F(DatabaseTest, OpenCursorKeepsTheConnectionPastClose) {
    RawDb(path_).exec("insert into t(k) values('a'), ('b')");
    std::shared_ptr<DataReader> reader;
    run([&](Database& db) { reader = db.executeReader("select k from t order by k"); });
    // The database handle is taken before the operator is dropped and released only after the
    // failed close. The final read therefore shows that the reader alone keeps the connection
    // usable.
    auto database = op_->database();
    op_.reset();
    // Although the close answers false, the path is gone from the manager's map, so GetInstance
    // answers null.
    EXPECT_FALSE(DatabaseManager::CloseByFullPath(path_));  // a statement is still open
    EXPECT_EQ(DatabaseManager::GetInstance(path_), nullptr);
    database.reset();
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->objectForColumnIndex(0), "a");
    reader.reset();  // the last holder: the connection closes now
}

// A connection prepares each statement text once and keeps it for the next
// use: every use must still start from the first row, with its own values,
// on the current schema, and keeping statements must never hold the
// connection open.
TEST_F(DatabaseTest, ReusedStatementsStartAfreshEveryTime) {
    // Every read in this test uses this one statement text, so each call exercises the statement
    // the connection keeps for it.
    const std::string select = "select k, i from t where i >= ? order by k";
    // Collects column k of every row. The reader check turns a failed query into an empty list.
    auto keys = [&](Database& db, const Value& params) {
        std::vector<std::string> out;
        auto reader = db.executeReader(select, params);
        while (reader && reader->read()) out.push_back(reader->objectForColumnIndex(0).get<std::string>());
        return out;
    };
    run([&](Database& db) {
        ASSERT_TRUE(db.executeBulkInsert("insert into t(k, i) values(?, ?)",
                                         Value::array({Value::array({"a", 1}), Value::array({"b", 2}),
                                                       Value::array({"c", 3})})));
        // A cursor let go half-way hands back a statement that starts over.
        auto partial = db.executeReader(select, Value::array({1}));
        ASSERT_TRUE(partial && partial->read());
        partial.reset();
        EXPECT_EQ(keys(db, Value::array({1})), (std::vector<std::string>{"a", "b", "c"}));
        // New values each time; a wrong count fails without leaving values behind.
        EXPECT_EQ(keys(db, Value::array({3})), (std::vector<std::string>{"c"}));
        EXPECT_EQ(db.executeReader(select, Value::array({1, 2})), nullptr);
        EXPECT_EQ(keys(db, Value::array({2})), (std::vector<std::string>{"b", "c"}));
        // Two cursors over the same text at once are independent.
        auto first = db.executeReader(select, Value::array({1}));
        auto second = db.executeReader(select, Value::array({3}));
        // The second cursor (i >= 3) has only c, so it is exhausted after one row while the first
        // goes on to b.
        ASSERT_TRUE(first->read() && second->read());
        EXPECT_EQ(first->objectForColumnIndex(0), "a");
        EXPECT_EQ(second->objectForColumnIndex(0), "c");
        EXPECT_FALSE(second->read());
        ASSERT_TRUE(first->read());
        EXPECT_EQ(first->objectForColumnIndex(0), "b");
        // Writes reuse theirs too.
        for (int i = 4; i < 7; ++i) {
            ASSERT_TRUE(db.executeNonQuery("insert into t(k, i) values(?, ?)", Value::array({"k" + std::to_string(i), i})));
        }
    });
    // Another connection changes the schema under the kept statements.
    RawDb(path_).exec("create index t_i on t(i); alter table t add column w");
    run([&](Database& db) {
        // With i >= 5, the kept select returns k5 and k6 after the schema change. The total of 7
        // rows counts a, b and c, then k4 to k6, then k7.
        EXPECT_EQ(keys(db, Value::array({5})), (std::vector<std::string>{"k5", "k6"}));
        ASSERT_TRUE(db.executeNonQuery("insert into t(k, i) values(?, ?)", Value::array({"k7", 7})));
    });
    EXPECT_EQ(RawDb(path_).scalar("select count(*) from t"), "7");
    op_.reset();
    EXPECT_TRUE(DatabaseManager::CloseByFullPath(path_));  // kept statements are no open cursors
}

// A block that throws is rolled back whole, its insert included. In the synchronous form the error
// is logged and does not reach the caller.
TEST_F(DatabaseTest, AFailingBlockIsRolledBackWhole) {
    LogCapture log;
    op_->syncUsingTransaction([](Database& db) {
        db.executeNonQuery("insert into t(k) values('first')");
        throw StoreError("a required value is absent");
    });
    EXPECT_EQ(RawDb(path_).scalar("select count(*) from t"), "0");
    EXPECT_EQ(log.countContaining("syncUsingTransaction cast a Error!"), 1u);

    // The same failure queued: nothing stays either.
    std::atomic<bool> done{false};
    // usingTransaction only queues the block and returns at once, so done is checked only after
    // the following synchronous call.
    op_->usingTransaction([&](Database& db) {
        db.executeNonQuery("insert into t(k) values('second')");
        done = true;
        throw StoreError("late failure");
    });
    op_->syncWithoutTransaction([](Database&) {});  // waits for the queued block
    EXPECT_TRUE(done);
    EXPECT_EQ(RawDb(path_).scalar("select count(*) from t"), "0");

    // A block that finishes commits.
    op_->syncUsingTransaction([](Database& db) { db.executeNonQuery("insert into t(k) values('kept')"); });
    EXPECT_EQ(RawDb(path_).scalar("select k from t"), "kept");
}

// A store call made from inside a running block is expected to fail and be logged instead of
// waiting on itself. The failure aborts the outer block as well, so neither row stays. The count
// is at least one because more than one level may log.
TEST_F(DatabaseTest, NestedStoreCallFailsInsteadOfDeadlocking) {
    LogCapture log;
    op_->syncUsingTransaction([this](Database& db) {
        db.executeNonQuery("insert into t(k) values('outer')");
        op_->syncUsingTransaction([](Database& inner) { inner.executeNonQuery("insert into t(k) values('inner')"); });
    });
    EXPECT_EQ(RawDb(path_).scalar("select count(*) from t"), "0");
    EXPECT_GE(log.countContaining("syncUsingTransaction cast a Error!"), 1u);
}

// Four threads each make 50 synchronous inserts with distinct keys such as "2-17". All 200 rows
// must be present, so no call may be lost or fail because of another thread.
TEST_F(DatabaseTest, StoreCallsFromManyThreadsAreSerialised) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i) {
                op_->syncUsingTransaction([&](Database& db) {
                    db.executeNonQuery("insert into t(k, i) values(?, ?)",
                                       Value::array({std::to_string(t) + "-" + std::to_string(i), i}));
                });
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(RawDb(path_).scalar("select count(*) from t"), "200");
}

// All three asynchronous calls start from a block on the main queue. The flags are plain bools
// read while runUntil pumps that queue, which relies on the callbacks running there. The final
// count of 2 is the rows "async" and "c".
TEST_F(DatabaseTest, AsyncVariantsReportOnTheCallersQueue) {
    auto main = base::MainQueue::shared();
    std::optional<bool> finished;
    std::shared_ptr<DataReader> reader;
    bool readerCalled = false;
    bool completed = false;
    main->async([&] {
        op_->database()->asyncExecuteNonQuery("insert into t(k) values(?)", Value::array({"async"}),
                                              [&](bool ok) { finished = ok; });
        op_->database()->asyncExecuteReader("select k from t", nullptr, [&](std::shared_ptr<DataReader> r) {
            readerCalled = true;
            reader = std::move(r);
        });
        op_->usingTransactionWithComplate([](Database& db) { db.executeNonQuery("insert into t(k) values('c')"); },
                                          [&] { completed = true; });
    });
    EXPECT_TRUE(main->runUntil([&] { return finished.has_value() && readerCalled && completed; }, 10));
    EXPECT_EQ(finished, std::optional<bool>(true));
    ASSERT_TRUE(reader);
    // Releasing the reader here leaves no statement open when TearDown closes the path.
    reader.reset();
    EXPECT_EQ(RawDb(path_).scalar("select count(*) from t"), "2");
}

}  // namespace
