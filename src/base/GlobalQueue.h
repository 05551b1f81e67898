#pragma once
#include "base/DispatchQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

// The small global concurrent queue ("a global background queue"): a fixed
// pool of workers; tasks may run in parallel and in any order.
class GlobalQueue : public DispatchQueue {
public:
    static std::shared_ptr<GlobalQueue> shared();
    ~GlobalQueue() override;

    const std::string& name() const override { return name_; }
    void async(Task task) override;
    // From one of its own tasks the task runs in place: a concurrent queue
    // cannot deadlock on itself.
    void sync(Task task) override;
    bool isCurrent() const override;

private:
    explicit GlobalQueue(size_t workers);
    void run();

    std::string name_ = "global";
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace base
