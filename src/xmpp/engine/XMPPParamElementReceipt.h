#pragma once
#include "xmpp/stream/XMPPElementReceipt.h"

#include "base/XmlElement.h"

#include <memory>
#include <mutex>

// A write receipt that also carries the answer to a request (the answer IQ).
class XMPPParamElementReceipt : public XMPPElementReceipt {
public:
    XMPPParamElementReceipt() = default;

    void signalSuccess() override;
    void signalFailure() override;

    base::XmlElementPtr userInfo() const;
    void setUserInfo(base::XmlElementPtr info);

private:
    mutable std::mutex infoMutex_;
    base::XmlElementPtr userInfo_;
};

using XMPPParamElementReceiptPtr = std::shared_ptr<XMPPParamElementReceipt>;
