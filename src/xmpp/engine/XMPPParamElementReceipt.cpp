/*
 * Write receipt that also stores the answer element, set and read under its own mutex so the
 * delivering thread and the waiting thread can hand it over.
 */
#include "xmpp/engine/XMPPParamElementReceipt.h"

void XMPPParamElementReceipt::signalSuccess() { XMPPElementReceipt::signalSuccess(); }

void XMPPParamElementReceipt::signalFailure() { XMPPElementReceipt::signalFailure(); }

base::XmlElementPtr XMPPParamElementReceipt::userInfo() const {
    std::lock_guard<std::mutex> lock(infoMutex_);
    return userInfo_;
}

void XMPPParamElementReceipt::setUserInfo(base::XmlElementPtr info) {
    std::lock_guard<std::mutex> lock(infoMutex_);
    userInfo_ = std::move(info);
}
