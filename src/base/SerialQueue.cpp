#include "base/SerialQueue.h"

#include "base/BackgroundWork.h"
#include "base/Logger.h"

#include <exception>
#include <stdexcept>

namespace base {

namespace {

void runLogged(const DispatchQueue::Task& task, const std::string& queue) {
    try {
        task();
    } catch (const std::exception& e) {
        BLOG(Error, "task on queue \"" << queue << "\" threw: " << e.what());
    } catch (...) {
        BLOG(Error, "task on queue \"" << queue << "\" threw");
    }
}

}  // namespace

struct SerialQueue::WorkerState {
    bool orphaned = false;
    std::deque<Task> leftovers;
};

std::shared_ptr<SerialQueue> SerialQueue::create(std::string name, SyncMode syncMode) {
    return std::shared_ptr<SerialQueue>(new SerialQueue(std::move(name), syncMode));
}

SerialQueue::SerialQueue(std::string name, SyncMode syncMode) : name_(std::move(name)), syncMode_(syncMode) {
    worker_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool insideTask =
        std::this_thread::get_id() == worker_.get_id() || isHeldByCaller(this);
    if (insideTask && state_) {
        // Joining would wait for the task that is destroying us.
        state_->leftovers = std::move(tasks_);
        state_->orphaned = true;
        lock.unlock();
        worker_.detach();
        return;
    }
    stopping_ = true;
    lock.unlock();
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void SerialQueue::async(Task task) {
    if (!task) return;
    BackgroundWork::queued();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    cv_.notify_one();
}

void SerialQueue::sync(Task task) {
    if (isCurrent() || isHeldByCaller(this)) {
        BLOG(Error, "sync onto queue \"" << name_ << "\" from its own task refused");
        throw std::logic_error("sync onto queue \"" + name_ +
                               "\" from its own task would deadlock");
    }
    if (!task) return;
    if (syncMode_ == SyncMode::OnCallerWhenIdle && runHereIfIdle(task)) return;
    runAndWait(task);
}

bool SerialQueue::runHereIfIdle(const Task& task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_ || stopping_ || !tasks_.empty()) return false;
        running_ = true;
    }
    // The queue outlives its task, whatever the task drops.
    auto self = shared_from_this();
    auto finish = [this] {
        bool queued = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            running_ = false;
            queued = !tasks_.empty();
        }
        if (queued) cv_.notify_all();  // the worker takes what came meanwhile
    };
    try {
        CurrentScope scope(this);
        task();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return true;
}

bool SerialQueue::isCurrent() const {
    return current() == this;
}

void SerialQueue::run() {
    WorkerState state;
    const std::string name = name_;  // still needed once the queue is gone
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = &state;
    }
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait(lock, [this] { return !running_ && (stopping_ || !tasks_.empty()); });
            if (tasks_.empty()) {
                state_ = nullptr;
                return;  // stopping and drained
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
            running_ = true;
        }
        {
            CurrentScope scope(this);
            runLogged(task, name);
            // Released here, inside the task: what it captured may hold the
            // queue's last reference, and the queue must then learn that it
            // dies in its own task (below) rather than after it.
            task = nullptr;
        }
        BackgroundWork::finished();
        if (!state.orphaned) {
            std::lock_guard<std::mutex> lock(mutex_);
            running_ = false;
        }
        if (state.orphaned) {
            // The queue is gone; finish what it had queued, then leave.
            task = nullptr;
            while (!state.leftovers.empty()) {
                Task next = std::move(state.leftovers.front());
                state.leftovers.pop_front();
                runLogged(next, name);
                next = nullptr;
                BackgroundWork::finished();
            }
            return;
        }
    }
}

}  // namespace base
