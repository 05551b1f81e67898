/*
 * Links a feature to a stream. activate stores the stream under the mutex and then registers this
 * object with it. deactivate looks up the stored stream and unregisters from it.
 */
#include "xmpp/stream/XMPPFeature.h"

#include "xmpp/stream/XMPPStream.h"

void XMPPFeature::activate(const std::shared_ptr<XMPPStream>& stream) {
    setXmppStream(stream);
    if (stream) stream->addFeature(shared_from_this());
}

void XMPPFeature::deactivate() {
    if (auto stream = xmppStream()) stream->removeFeature(shared_from_this());
}

std::shared_ptr<XMPPStream> XMPPFeature::xmppStream() const {
    std::lock_guard<std::mutex> lock(streamMutex_);
    return stream_;
}

void XMPPFeature::setXmppStream(const std::shared_ptr<XMPPStream>& stream) {
    std::lock_guard<std::mutex> lock(streamMutex_);
    stream_ = stream;
}
