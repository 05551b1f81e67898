/*
 * Gives each module one stream at a time and its own queue, creating a serial queue when none is
 * passed. activate registers the module as a delegate on that queue.
 */
#include "xmpp/stream/XMPPModule.h"

#include "xmpp/stream/XMPPStream.h"

#include "base/SerialQueue.h"

XMPPModule::XMPPModule(base::QueuePtr queue)
    : queue_(queue ? std::move(queue) : base::SerialQueue::create("xmppModuleQueue")) {}

bool XMPPModule::activate(const std::shared_ptr<XMPPStream>& stream) {
    if (!stream) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second activate fails until deactivate clears the stream.
        if (stream_) return false;
        stream_ = stream;
    }
    stream->addDelegate(this, queue_);
    return true;
}

void XMPPModule::deactivate() {
    std::shared_ptr<XMPPStream> stream;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stream = std::move(stream_);
        stream_.reset();
    }
    // Removal runs outside the lock, after the stream has been taken out.
    if (stream) stream->removeDelegate(this);
}

std::shared_ptr<XMPPStream> XMPPModule::xmppStream() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stream_;
}
