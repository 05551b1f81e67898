#pragma once
#include "base/XmlElement.h"

#include <memory>
#include <mutex>

class XMPPStream;

// Base of feature modules: objects that see the stream features before
// resource binding (and may take negotiation over for a while).
class XMPPFeature : public std::enable_shared_from_this<XMPPFeature> {
public:
    virtual ~XMPPFeature() = default;
    // Stores the stream and adds this object to its feature list.
    virtual void activate(const std::shared_ptr<XMPPStream>& stream);
    // Removes this object from the stream's feature list.
    virtual void deactivate();
    // True when this feature takes negotiation over.
    virtual bool handleFeatures(const base::XmlElementPtr& features) { return false; }
    virtual bool handleElement(const base::XmlElementPtr& element) { return false; }

    std::shared_ptr<XMPPStream> xmppStream() const;

protected:
    void setXmppStream(const std::shared_ptr<XMPPStream>& stream);

private:
    mutable std::mutex streamMutex_;
    std::shared_ptr<XMPPStream> stream_;
};
