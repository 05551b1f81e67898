#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace base {

// A place where work runs: a named serial queue, the main loop or the global
// concurrent queue.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    using Task = std::function<void()>;
    DispatchQueue();
    virtual ~DispatchQueue() = default;

    virtual const std::string& name() const = 0;
    // Queues the task and returns at once.
    virtual void async(Task task) = 0;
    // Runs the task on the queue and waits for it. A sync onto the queue the
    // caller is already running on throws std::logic_error (and logs) rather
    // than deadlocking.
    virtual void sync(Task task) = 0;
    // True when the calling thread is running a task of this queue.
    virtual bool isCurrent() const = 0;

    // The queue whose task the calling thread is running, or nullptr.
    static DispatchQueue* current();

protected:
    // The queues the calling thread holds: the one whose task it runs and,
    // through sync, every queue whose task waits for that one. Another sync
    // onto any of them could never finish.
    // A hold names its queue by address and by identity: a queue destroyed
    // inside its own task may leave its address to a new queue while the
    // hold still stands, and the new queue is not held.
    struct Hold {
        const DispatchQueue* queue;
        uint64_t identity;
        const Hold* outer;
    };
    static const Hold* callerHolds();
    static bool isHeldByCaller(const DispatchQueue* q);

    // Implementations mark the running queue for current() with this.
    // The common body of sync(): queues the task through async(), marks this
    // queue current (and the caller's holds) while it runs, and waits for it;
    // an exception thrown by the task reaches the caller.
    void runAndWait(const Task& task);

    // Unique per queue object for the life of the process.
    const uint64_t identity_;

    class CurrentScope {
    public:
        explicit CurrentScope(DispatchQueue* q);
        // For a task run for a sync caller that waits holding `waiting`.
        CurrentScope(DispatchQueue* q, const Hold* waiting);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;
    private:
        DispatchQueue* previous_;
        const Hold* previousHold_;
        Hold hold_;
    };
};

using QueuePtr = std::shared_ptr<DispatchQueue>;

}  // namespace base
