/*
 * Matches IQ answers to requests through a table keyed by id, guarded by one mutex. syncSendIq
 * records a receipt, sends, then blocks on the write and on the answer. didReceiveIQ finds the
 * entry, checks the sender, stores the answer in the receipt and signals it. sendIq uses the same
 * table for answers nobody waits on, and canncelAll fails every waiter at once.
 */
#include "xmpp/engine/XmppIqManager.h"

#include "xmpp/stream/XMPPAnswerSender.h"

#include "base/Logger.h"

#include <vector>

namespace {

// A short description for the log: never the payload, which can carry
// keys or personal data.
std::string describe(const base::XmlElementPtr& iq) {
    // The log line holds only id, type, address and the first child's name and namespace.
    std::string text = "iq id=" + iq->attributeValue("id") + " type=" + iq->attributeValue("type");
    if (auto to = iq->attribute("to")) text += " to=" + *to;
    if (!iq->children().empty()) {
        const auto& child = iq->children().front();
        text += " " + child->name();
        if (!child->xmlns().empty()) text += " xmlns=" + child->xmlns();
    }
    return text;
}

}  // namespace

XmppIqManager::XmppIqManager(const XMPPStreamPtr& stream, base::QueuePtr delegateQueue,
                             base::ClockPtr clock)
    : iqQueue_(std::move(delegateQueue)), stream_(stream), clock_(std::move(clock)) {}

base::XmlElementPtr XmppIqManager::syncSendIq(const base::XmlElementPtr& iq, const std::string& key) {
    // A blocking call on the queue that delivers the answers is refused before anything is
    // recorded or sent.
    if (iqQueue_ && iqQueue_->isCurrent()) {
        // Answers arrive on this very queue: waiting here could never end.
        BLOG(Error, "synchronous iq on the delivery queue refused: {" << (iq ? describe(iq) : "") << "}");
        return nullptr;
    }
    auto stream = stream_.lock();
    // Only synchronous requests require an authenticated stream.
    if (!iq || !stream || !stream->isAuthenticated()) return nullptr;

    const std::string summary = describe(iq);
    BLOG(Debug, "iq request : {" << summary << "}");
    const double start = clock_->now();

    auto receipt = std::make_shared<XMPPParamElementReceipt>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The entry exists before sending, so an answer that arrives before the write completes is
        // found. A key already present is replaced, and its earlier waiter returns only when its
        // time runs out.
        messageDic_[key] = Pending{receipt, iq->attributeValue("to")};
    }

    auto written = stream->sendElementWithReceipt(iq);
    // The two waits are sequential, so a request can block for up to the write timeout plus the
    // answer timeout, 80 seconds.
    if (written) written->wait(kWriteTimeout, clock_);
    receipt->wait(kAnswerTimeout, clock_);
    auto answer = receipt->userInfo();

    BLOG(Debug, "iq request : {" << summary << "}\ntime is: " << (clock_->now() - start));
    if (!answer) {
        BLOG(Warn, "warning: {" << summary << "}some request is timeout.");
        // Nobody waits for it any more: a late answer must not find it.
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = messageDic_.find(key);
        // The entry is removed only if it still holds this receipt, so a newer request under the
        // same key keeps its own.
        if (it != messageDic_.end() && it->second.receipt == receipt) messageDic_.erase(it);
    }
    return answer;
}

void XmppIqManager::sendIq(const base::XmlElementPtr& iq) {
    auto stream = stream_.lock();
    if (!iq || !stream) return;
    // A fresh id replaces any id the IQ had. The receipt is never waited on; the entry only
    // absorbs the answer.
    const std::string id = XMPPStream::generateUUID();
    iq->setAttribute("id", id);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        messageDic_[id] = Pending{std::make_shared<XMPPParamElementReceipt>(), iq->attributeValue("to")};
    }
    stream->sendElementWithReceipt(iq);
}

void XmppIqManager::didReceiveIQ(const base::XmlElementPtr& iq) {
    if (!iq) return;
    auto id = iq->attribute("id");
    if (!id) return;
    // Only answers end a request; a get or set is a request of the peer.
    const std::string type = iq->attributeValue("type");
    // Only result and error IQs end a request.
    if (type != "result" && type != "error") return;

    XMPPParamElementReceiptPtr receipt;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = messageDic_.find(*id);
        if (it == messageDic_.end()) return;
        // An answer from the wrong sender leaves the entry in place, so the true answer can still
        // end it.
        if (!isExpectedSender(it->second.to, iq->attributeValue("from"))) {
            BLOG(Warn, "iq answer " << *id << " from an unexpected sender ignored");
            return;
        }
        receipt = it->second.receipt;
        messageDic_.erase(it);
    }
    // The receipt is signalled outside the lock, after its entry is gone.
    receipt->setUserInfo(iq);
    receipt->signalSuccess();
}

void XmppIqManager::canncelAll() {
    std::vector<XMPPParamElementReceiptPtr> receipts;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [key, pending] : messageDic_) receipts.push_back(pending.receipt);
        messageDic_.clear();
    }
    // Receipts are signalled after the lock is released, so waiters that wake up do not contend
    // for it.
    for (auto& receipt : receipts) receipt->signalFailure();
}

size_t XmppIqManager::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messageDic_.size();
}

bool XmppIqManager::isExpectedSender(const std::string& to, const std::string& from) const {
    auto stream = stream_.lock();
    return XMPPAnswerSender::mayAnswer(to, from, stream ? stream->myJID() : XMPPJID());
}
