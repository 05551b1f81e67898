#pragma once
#include "base/Clock.h"

#include <condition_variable>
#include <memory>
#include <mutex>

// A one-shot completion: signalled once, with success or failure. wait()
// returns at once when already signalled, else when signalled or when the
// time is up on the given clock (a VirtualClock's advance() ends it).
class XMPPElementReceipt : public std::enable_shared_from_this<XMPPElementReceipt> {
public:
    XMPPElementReceipt() = default;
    virtual ~XMPPElementReceipt() = default;

    virtual void signalSuccess();
    virtual void signalFailure();
    // True only for success. seconds <= 0 checks without waiting.
    bool wait(double seconds, const base::ClockPtr& clock = base::Clock::shared());
    bool isSignalled() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
    bool success_ = false;
};

using XMPPElementReceiptPtr = std::shared_ptr<XMPPElementReceipt>;
