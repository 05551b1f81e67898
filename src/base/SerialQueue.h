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
    // Where a sync task runs. OnWorker: always on the worker thread.
    // OnCallerWhenIdle: on the calling thread when the queue has nothing
    // running or queued (the caller waits either way, and the queue is
    // current there while the task runs), which spares two thread hand-overs
    // per call; otherwise queued behind the rest, as OnWorker.
    enum class SyncMode { OnWorker, OnCallerWhenIdle };

    static std::shared_ptr<SerialQueue> create(std::string name, SyncMode syncMode = SyncMode::OnWorker);
    ~SerialQueue() override;

    const std::string& name() const override { return name_; }
    void async(Task task) override;
    void sync(Task task) override;
    bool isCurrent() const override;

private:
    SerialQueue(std::string name, SyncMode syncMode);
    void run();
    // Runs the task here when the queue is idle; false (nothing run) otherwise.
    bool runHereIfIdle(const Task& task);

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
    const SyncMode syncMode_;
    bool running_ = false;  // a task runs, on the worker or on a sync caller
    std::thread worker_;
};

}  // namespace base
