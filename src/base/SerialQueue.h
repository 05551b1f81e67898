#pragma once
#include "base/DispatchQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace base {

// A named serial queue with one worker thread: tasks run one at a time in the
// order they were queued. Destruction drains queued tasks, then joins.
class SerialQueue : public DispatchQueue {
public:
    static std::shared_ptr<SerialQueue> create(std::string name);
    ~SerialQueue() override;

    const std::string& name() const override { return name_; }
    void async(Task task) override;
    void sync(Task task) override;
    bool isCurrent() const override;

private:
    explicit SerialQueue(std::string name);
    void run();

    // Lives on the worker's stack. When the queue is destroyed while its
    // worker is inside a task (the task itself drops the last reference, or a
    // sync it waits on does), the worker is detached, takes the queued tasks
    // here and runs them after the current one without touching the queue.
    struct WorkerState;
    WorkerState* state_ = nullptr;

    std::string name_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace base
