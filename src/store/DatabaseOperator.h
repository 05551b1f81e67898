#pragma once
#include <functional>
#include <memory>

class Database;

// Runs blocks on a database's queue, with or without a transaction.
class DatabaseOperator {
public:
    using Block = std::function<void(Database&)>;

    explicit DatabaseOperator(std::shared_ptr<Database> database);
    ~DatabaseOperator();

    const std::shared_ptr<Database>& database() const { return database_; }

    // Runs the block on the database's queue inside one transaction and waits
    // for it. A failure raised by the block is logged and rolls the whole
    // transaction back, so a store call is all-or-nothing. Whether it was
    // committed (false also without a database).
    bool syncUsingTransaction(Block block);
    // The same, queued; the caller does not wait.
    void usingTransaction(Block block);
    // Queued; after the commit the completion is queued onto the main queue.
    void usingTransactionWithComplate(Block block, std::function<void()> complate);
    // Runs the block without a transaction, then queues the completion onto
    // the queue that was current at the call.
    void beginWithoutTransaction(Block block, std::function<void()> complate);
    // Runs the block without a transaction and waits for it.
    void syncWithoutTransaction(Block block);

private:
    std::shared_ptr<Database> database_;
};
