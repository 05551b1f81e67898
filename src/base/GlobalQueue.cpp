/*
 * shared() builds a pool of kWorkers threads that take tasks from one mutex-guarded deque and wake
 * on a condition variable. async counts each task with BackgroundWork before queueing it, and run
 * marks it finished once the task and its captures are gone. The destructor sets stopping_, wakes
 * every worker and joins them after they drain what is left.
 */
#include "base/GlobalQueue.h"

#include "base/BackgroundWork.h"
#include "base/Logger.h"

#include <exception>

namespace base {

namespace {
constexpr size_t kWorkers = 4;
}  // namespace

std::shared_ptr<GlobalQueue> GlobalQueue::shared() {
    // Never destroyed: its workers may still run while the process exits.
    static auto* queue = new std::shared_ptr<GlobalQueue>(new GlobalQueue(kWorkers));
    return *queue;
}

GlobalQueue::GlobalQueue(size_t workers) {
    workers_.reserve(workers);
    for (size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { run(); });
}

GlobalQueue::~GlobalQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    for (auto& worker : workers_) {
        // A worker that destroys the queue from inside its own task cannot join itself, so it is
        // detached instead.
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else if (worker.joinable())
            worker.join();
    }
}

void GlobalQueue::async(Task task) {
    if (!task) return;
    BackgroundWork::queued();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    cv_.notify_one();
}

void GlobalQueue::sync(Task task) {
    if (!task) return;
    if (isCurrent()) {
        // A concurrent queue cannot deadlock on itself: run in place rather
        // than tie up a second worker.
        task();
        return;
    }
    runAndWait(task);
}

bool GlobalQueue::isCurrent() const {
    return current() == this;
}

void GlobalQueue::run() {
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // A worker returns only when stopping_ is set and nothing is queued, so tasks queued
            // before shutdown still run.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        CurrentScope scope(this);
        try {
            task();
        } catch (const std::exception& e) {
            BLOG(Error, "task on the global queue threw: " << e.what());
        } catch (...) {
            BLOG(Error, "task on the global queue threw");
        }
        // Dropping the task before finished() releases its captures first, so pending() reaches
        // zero only after they are gone.
        task = nullptr;
        BackgroundWork::finished();
    }
}

}  // namespace base
