#pragma once
#include "xmpp/stream/XMPPStreamDelegate.h"

#include "base/DispatchQueue.h"

#include <memory>
#include <mutex>

// Base of the stream's modules (reconnect, auto-ping, archiving). A module
// runs its work and receives the stream's reports on its own queue.
class XMPPModule : public XMPPStreamDelegate, public std::enable_shared_from_this<XMPPModule> {
public:
    explicit XMPPModule(base::QueuePtr queue);
    ~XMPPModule() override = default;

    // Adds the module to the stream as a delegate on the module's queue.
    virtual bool activate(const std::shared_ptr<XMPPStream>& stream);
    virtual void deactivate();

    std::shared_ptr<XMPPStream> xmppStream() const;
    const base::QueuePtr& moduleQueue() const { return queue_; }

protected:
    base::QueuePtr queue_;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<XMPPStream> stream_;
};
