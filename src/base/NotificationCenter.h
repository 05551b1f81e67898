#pragma once
#include "base/DispatchQueue.h"
#include "base/Notification.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace base {

// Named notifications to any number of observers. Observers may be added or
// removed from inside a callback; one removed during a post is not called
// afterwards.
class NotificationCenter {
public:
    using Token = uint64_t;
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // `owner` groups observers for removeObserver(owner); `queue`, when given,
    // is where the handler runs (asynchronously); else on the posting thread.
    Token addObserver(const std::string& name, Handler handler, const void* owner = nullptr,
                      QueuePtr queue = nullptr);
    // A removed observer is not called afterwards, and removal returns once
    // calls of it still running on other threads have ended (so what the
    // handler captured may go), unless one of them takes more than two
    // seconds (a handler that waits for the remover's thread).
    void removeObserver(Token token);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);

    // Calls the observers of the name on the calling thread.
    void post(const Notification& note);
    void post(const std::string& name, Value object = nullptr, Value userInfo = nullptr);
    // Posts from the main queue, asynchronously.
    void postOnMain(Notification note);
    void postOnMain(const std::string& name, Value object = nullptr, Value userInfo = nullptr);

    size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        Token token;
        std::string name;
        std::shared_ptr<Handler> handler;
        const void* owner;
        QueuePtr queue;
        // Cleared on removal; checked before every call, also queued ones.
        std::shared_ptr<std::atomic<bool>> active;
        // Calls of the handler running now.
        std::shared_ptr<std::atomic<int>> running;
    };
    // Calls the handler unless the observer was removed, counted in `running`.
    static void call(const Handler& handler, const std::atomic<bool>& active, std::atomic<int>& running,
                     const Notification& note);
    static void waitUntilEnded(const std::vector<std::shared_ptr<std::atomic<int>>>& running);
    void deactivate(const std::function<bool(const Observer&)>& match);

    mutable std::recursive_mutex mutex_;
    std::vector<Observer> observers_;
    Token next_ = 1;
    // Cleared by the destructor; postOnMain checks it before posting.
    std::shared_ptr<std::atomic<bool>> alive_;
};

}  // namespace base
