#pragma once
#include "base/DispatchQueue.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace base {

// "The main thread": a queue whose tasks run only when some thread drains it.
// The thread that drains it is the main thread while it does. Tests drain it
// explicitly; the client's run loop drains it forever.
class MainQueue : public DispatchQueue {
public:
    static std::shared_ptr<MainQueue> shared();

    const std::string& name() const override { return name_; }
    void async(Task task) override;
    // From the main thread: runs the task inline. From elsewhere: waits until
    // the main thread has drained it.
    void sync(Task task) override;
    bool isCurrent() const override;

    // Runs every task queued so far and every task they queue, until none is
    // left. Returns the number of tasks run.
    size_t drain();
    // Runs tasks as they come until pred() holds or `seconds` of real time
    // pass. Returns pred().
    bool runUntil(const std::function<bool()>& pred, double seconds);
    // Runs tasks until stop() is called.
    void runForever();
    void stop();

    // True on the thread that is draining the main queue (or that last did).
    static bool isMainThread();

    // The longest time one task held the main queue since the last reset,
    // in seconds (benchmarks check that no task freezes the loop).
    double longestTask() const { return longestTask_.load(); }
    void resetLongestTask() { longestTask_.store(0); }

    // Called, outside the queue's lock and on the posting thread, whenever a
    // task arrives at an empty queue: the GUI loop uses it to schedule one
    // drain on its own thread. An empty hook removes it; setting returns only
    // once no call of the previous hook is still running.
    using WakeHook = std::function<void()>;
    void setWakeHook(WakeHook hook);

private:
    MainQueue();
    bool runOne(std::unique_lock<std::mutex>& lock);

    std::string name_ = "main";
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Task> tasks_;
    bool stop_ = false;
    std::thread::id mainThread_;
    int draining_ = 0;
    std::atomic<double> longestTask_{0};
    std::shared_ptr<const WakeHook> wakeHook_;
    std::mutex hookMutex_;  // held while a hook runs; setWakeHook waits on it
};

}  // namespace base
