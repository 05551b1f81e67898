#include "base/MainQueue.h"

#include "base/Logger.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>

namespace base {

namespace {

// Until some thread drains the queue, the process's own first thread is the
// main thread (static initialisation runs there).
const std::thread::id kStartupThread = std::this_thread::get_id();

// How often runUntil() looks at its predicate while no task arrives.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

}  // namespace

std::shared_ptr<MainQueue> MainQueue::shared() {
    // Never destroyed: tasks may still be queued while the process exits.
    static auto* queue = new std::shared_ptr<MainQueue>(new MainQueue());
    return *queue;
}

MainQueue::MainQueue() : mainThread_(kStartupThread) {}

void MainQueue::async(Task task) {
    if (!task) return;
    std::shared_ptr<const WakeHook> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tasks_.empty()) hook = wakeHook_;
        tasks_.push_back(std::move(task));
    }
    cv_.notify_all();
    if (hook) {
        std::lock_guard<std::mutex> running(hookMutex_);
        {
            // Removed or replaced meanwhile: its owner may be gone.
            std::lock_guard<std::mutex> lock(mutex_);
            if (wakeHook_ != hook) return;
        }
        (*hook)();
    }
}

void MainQueue::setWakeHook(WakeHook hook) {
    // Waits for a hook that is running right now, so its owner can be
    // destroyed once this returns.
    std::lock_guard<std::mutex> running(hookMutex_);
    std::shared_ptr<const WakeHook> current;
    bool pending;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wakeHook_ = hook ? std::make_shared<const WakeHook>(std::move(hook)) : nullptr;
        current = wakeHook_;
        pending = current && !tasks_.empty();
    }
    // Tasks queued before the hook was set would otherwise wait for the next
    // post.
    if (pending) (*current)();
}

void MainQueue::sync(Task task) {
    if (!task) return;
    bool onMain;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        onMain = mainThread_ == std::this_thread::get_id();
    }
    if (onMain) {
        CurrentScope scope(this);
        task();
        return;
    }
    if (isHeldByCaller(this)) {
        BLOG(Error, "sync onto the main queue from a task the main thread waits for refused");
        throw std::logic_error("sync onto the main queue while the main thread waits would deadlock");
    }
    runAndWait(task);
}

bool MainQueue::isCurrent() const {
    return current() == this;
}

bool MainQueue::isMainThread() {
    auto queue = shared();
    std::lock_guard<std::mutex> lock(queue->mutex_);
    return queue->mainThread_ == std::this_thread::get_id();
}

bool MainQueue::runOne(std::unique_lock<std::mutex>& lock) {
    if (tasks_.empty()) return false;
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    const auto start = std::chrono::steady_clock::now();
    {
        CurrentScope scope(this);
        try {
            task();
        } catch (const std::exception& e) {
            BLOG(Error, "task on the main queue threw: " << e.what());
        } catch (...) {
            BLOG(Error, "task on the main queue threw");
        }
    }
    task = nullptr;
    const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (double longest = longestTask_.load(); held > longest;) {
        if (longestTask_.compare_exchange_weak(longest, held)) break;
    }
    lock.lock();
    return true;
}

size_t MainQueue::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    mainThread_ = std::this_thread::get_id();
    ++draining_;
    size_t count = 0;
    while (runOne(lock)) ++count;
    --draining_;
    return count;
}

bool MainQueue::runUntil(const std::function<bool()>& pred, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    std::unique_lock<std::mutex> lock(mutex_);
    mainThread_ = std::this_thread::get_id();
    ++draining_;
    bool done = false;
    for (;;) {
        lock.unlock();
        done = pred();
        lock.lock();
        if (done) break;
        if (runOne(lock)) continue;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        cv_.wait_until(lock, std::min(deadline, now + kPollInterval),
                       [this] { return !tasks_.empty(); });
    }
    --draining_;
    return done;
}

void MainQueue::runForever() {
    std::unique_lock<std::mutex> lock(mutex_);
    mainThread_ = std::this_thread::get_id();
    ++draining_;
    while (!stop_) {
        if (runOne(lock)) continue;
        cv_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
    }
    stop_ = false;  // this stop is used up; the next runForever runs again
    --draining_;
}

void MainQueue::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
}

}  // namespace base
