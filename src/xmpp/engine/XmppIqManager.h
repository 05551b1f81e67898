#pragma once
#include "xmpp/engine/XMPPParamElementReceipt.h"
#include "xmpp/stream/XMPPStream.h"

#include "base/Clock.h"
#include "base/DispatchQueue.h"
#include "base/XmlElement.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

// Requests by IQ id: a caller sends an IQ and blocks until the answer with
// the same id (from the address the IQ went to) arrives or the time is up.
// Fire-and-forget IQs are kept in the same table so their answers are
// consumed. Answers are delivered on the stream's delegate queue
// ("xmppRunningQueue"); synchronous requests must never be made there.
class XmppIqManager {
public:
    // Wait for the write, then for the answer.
    static constexpr double kWriteTimeout = 40.0;
    static constexpr double kAnswerTimeout = 40.0;

    XmppIqManager(const XMPPStreamPtr& stream, base::QueuePtr delegateQueue,
                  base::ClockPtr clock = base::Clock::shared());

    // The answer IQ (type result or error), or nullptr when the stream is not
    // authenticated, the wait ran out or the request was cancelled.
    base::XmlElementPtr syncSendIq(const base::XmlElementPtr& iq, const std::string& key);
    // Gives the IQ a new id and sends it without waiting.
    void sendIq(const base::XmlElementPtr& iq);
    // Every IQ the stream receives.
    void didReceiveIQ(const base::XmlElementPtr& iq);
    // Fails every pending request; their waiters return at once.
    void canncelAll();

    size_t pendingCount() const;

private:
    struct Pending {
        XMPPParamElementReceiptPtr receipt;
        std::string to;  // where the request went; "" is the server
    };

    bool isExpectedSender(const std::string& to, const std::string& from) const;

    std::map<std::string, Pending> messageDic_;
    base::QueuePtr iqQueue_;
    std::weak_ptr<XMPPStream> stream_;
    base::ClockPtr clock_;
    mutable std::mutex mutex_;
};
