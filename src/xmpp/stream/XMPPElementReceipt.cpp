#include "xmpp/stream/XMPPElementReceipt.h"

#include "base/SerialQueue.h"

#include <atomic>

namespace {

// Where the time-outs of waits fire. Lives for the whole process: a wait may
// still be pending while statics are torn down.
base::QueuePtr timeoutQueue() {
    static auto* queue = new base::QueuePtr(base::SerialQueue::create("xmppReceiptTimeoutQueue"));
    return *queue;
}

}  // namespace

// The time-out of one wait. The timer may fire after the wait has returned
// (and the receipt is gone), so it reaches the receipt only through `target`,
// which the wait clears before it returns.
struct ReceiptTimeout {
    std::mutex mutex;
    std::atomic<bool> fired{false};
    std::mutex* receiptMutex = nullptr;
    std::condition_variable* receiptCv = nullptr;
};

void XMPPElementReceipt::signalSuccess() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (signalled_) return;
    signalled_ = true;
    success_ = true;
    cv_.notify_all();
}

void XMPPElementReceipt::signalFailure() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (signalled_) return;
    signalled_ = true;
    success_ = false;
    cv_.notify_all();
}

bool XMPPElementReceipt::isSignalled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return signalled_;
}

bool XMPPElementReceipt::wait(double seconds, const base::ClockPtr& clock) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (signalled_) return success_;
    }
    if (seconds <= 0) return false;

    auto timeout = std::make_shared<ReceiptTimeout>();
    timeout->receiptMutex = &mutex_;
    timeout->receiptCv = &cv_;
    const base::ClockPtr timer = clock ? clock : base::Clock::shared();
    const base::TimerId id = timer->schedule(seconds, timeoutQueue(), [timeout] {
        std::lock_guard<std::mutex> guard(timeout->mutex);
        timeout->fired = true;
        if (timeout->receiptMutex) {
            std::lock_guard<std::mutex> lock(*timeout->receiptMutex);
            timeout->receiptCv->notify_all();
        }
    });

    bool result = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [&] { return signalled_ || timeout->fired.load(); });
        result = signalled_ && success_;
    }
    // Not under mutex_: the timer takes its own lock first, then mutex_.
    {
        std::lock_guard<std::mutex> guard(timeout->mutex);
        timeout->receiptMutex = nullptr;
        timeout->receiptCv = nullptr;
    }
    timer->cancel(id);
    return result;
}
