/*
 * Runs caller blocks against a Database on that database's serial queue, either waiting for them
 * or queueing them, with or without a surrounding transaction. Each public method checks its
 * arguments, takes the database's queue and hands the block to runInTransaction or
 * runWithoutTransaction. Those two helpers catch anything the block throws and log it. Completions
 * go to the main queue after transactional work, and to the caller's own queue otherwise.
 */
#include "store/DatabaseOperator.h"

#include "base/Logger.h"
#include "base/MainQueue.h"
#include "store/Database.h"

#include <sqlite3.h>

namespace {

// Without a connection this returns false quietly, so every transaction step after a close is
// skipped. A failing statement is logged with its text and SQLite's message.
bool exec(Database& db, const char* sql) {
    if (!db.dbInstance()) return false;
    std::string error;
    if (!db.runCommand(sql, &error)) {
        BLOG(Error, sql << " failed: " << error);
        return false;
    }
    return true;
}

// Runs the block inside one transaction: commit when it finishes, rollback
// when it raises (or when the commit itself fails). Whether it committed.
bool runInTransaction(Database& db, const DatabaseOperator::Block& block, const char* name) {
    // The result of begin is ignored: the block runs anyway, and the commit's outcome decides the
    // return value.
    exec(db, "begin transaction");
    bool failed = false;
    try {
        block(db);
    } catch (const std::exception& e) {
        failed = true;
        BLOG(Error, name << " cast a Error! " << e.what() << " at " << name);
    } catch (...) {
        failed = true;
        BLOG(Error, name << " cast a Error! unknown failure at " << name);
    }
    if (failed || !exec(db, "commit transaction")) {
        // sqlite3_get_autocommit returns zero only while a transaction is still open. SQLite may
        // already have rolled back during a failed commit, so the rollback is issued only when one
        // remains.
        if (db.dbInstance() && !sqlite3_get_autocommit(db.dbInstance())) {
            exec(db, "rollback transaction");
        }
        return false;
    }
    return true;
}

void runWithoutTransaction(Database& db, const DatabaseOperator::Block& block, const char* what) {
    try {
        block(db);
    } catch (const std::exception& e) {
        BLOG(Error, what << " cast a Error! " << e.what() << " at " << what);
    } catch (...) {
        BLOG(Error, what << " cast a Error! unknown failure at " << what);
    }
}

// The dispatch queue running the caller, or the main queue when the calling thread has none.
base::QueuePtr currentQueueOrMain() {
    if (base::DispatchQueue* current = base::DispatchQueue::current()) {
        return current->shared_from_this();
    }
    return base::MainQueue::shared();
}

}  // namespace

DatabaseOperator::DatabaseOperator(std::shared_ptr<Database> database)
    : database_(std::move(database)) {}

DatabaseOperator::~DatabaseOperator() = default;

bool DatabaseOperator::syncUsingTransaction(Block block) {
    if (!block || !database_) return false;
    auto queue = database_->getCurrentQueue();
    if (!queue) return false;
    auto db = database_;
    // A sync onto the queue from the queue itself throws (nested store call);
    // that reaches the caller, whose own transaction block then fails.
    bool committed = false;
    // Capturing committed by reference works because sync returns only after the lambda has run.
    queue->sync([&] { committed = runInTransaction(*db, block, "syncUsingTransaction"); });
    return committed;
}

void DatabaseOperator::usingTransaction(Block block) {
    if (!block || !database_) return;
    auto queue = database_->getCurrentQueue();
    if (!queue) return;
    // Captured by value, so the database and the block stay alive until the queued work runs, even
    // if this operator is gone by then.
    auto db = database_;
    queue->async([db, block] { runInTransaction(*db, block, "usingTransaction"); });
}

void DatabaseOperator::usingTransactionWithComplate(Block block, std::function<void()> complate) {
    if (!block || !complate || !database_) return;
    auto queue = database_->getCurrentQueue();
    if (!queue) return;
    auto db = database_;
    queue->async([db, block, complate] {
        runInTransaction(*db, block, "usingTransaction:withComplate:");
        // Posted whether or not the commit succeeded; the completion gets no result, so it cannot
        // tell which.
        base::MainQueue::shared()->async([complate] {
            try {
                complate();
            } catch (...) {
                BLOG(Error, "usingTransaction:withComplate catch a error!");
            }
        });
    });
}

void DatabaseOperator::beginWithoutTransaction(Block block, std::function<void()> complate) {
    if (!block || !complate || !database_) return;
    auto queue = database_->getCurrentQueue();
    if (!queue) return;
    auto db = database_;
    // Taken on the calling thread, because inside the queued lambda the current queue would be the
    // database's own.
    auto back = currentQueueOrMain();
    queue->async([db, block, complate, back] {
        runWithoutTransaction(*db, block, "usingTransaction:withComplate:");
        back->async([complate] {
            try {
                complate();
            } catch (...) {
                BLOG(Error, "usingTransaction:withComplate catch a error!");
            }
        });
    });
}

void DatabaseOperator::syncWithoutTransaction(Block block) {
    if (!block || !database_) return;
    auto queue = database_->getCurrentQueue();
    if (!queue) return;
    auto db = database_;
    queue->sync([&] { runWithoutTransaction(*db, block, "syncWithoutTransaction"); });
}
