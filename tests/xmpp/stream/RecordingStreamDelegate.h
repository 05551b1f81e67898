/*
 * Declares a stream delegate that turns every report into a named Event, keeping the stanza and
 * any text. Tests read the record through events, names, count and last, or block in waitFor;
 * setIQHandler and setTLSSettings let a test shape the two reports whose results go back to the
 * stream.
 */
#pragma once
#include "xmpp/stream/XMPPStreamDelegate.h"

#include "base/SerialQueue.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Records every report of a stream, in order, on a queue of its own.
class RecordingStreamDelegate : public XMPPStreamDelegate {
public:
    // name is always set; element is null for reports without a stanza, and text holds the error
    // of DidDisconnect and the failed sends, or the dumped settings for WillSecureWithSettings.
    struct Event {
        std::string name;  // the report without "xmppStream", e.g. "DidConnect"
        base::XmlElementPtr element;
        std::string text;  // error texts
    };

    RecordingStreamDelegate();

    base::QueuePtr queue() const { return queue_; }

    std::vector<Event> events() const;
    std::vector<std::string> names() const;
    int count(const std::string& name) const;
    // Waits up to seconds for at least times events of that name in all, counting ones already
    // recorded; false on timeout.
    bool waitFor(const std::string& name, double seconds = 10, int times = 1);
    // The last event of that name (an empty one when none).
    Event last(const std::string& name) const;
    // Empties the record but keeps the IQ handler and the TLS hook.
    void clear();

    // What xmppStreamDidReceiveIQ answers (false by default).
    void setIQHandler(std::function<bool(const base::XmlElementPtr&)> handler);
    // Filled into the TLS settings.
    void setTLSSettings(std::function<void(base::Value&)> fill);

    // Each of these appends one event named after the report, with no element or text.
    void xmppStreamWillConnect(XMPPStream&) override { add("WillConnect"); }
    void xmppStreamConnectDidTimeout(XMPPStream&) override { add("ConnectDidTimeout"); }
    void xmppStreamDidConnect(XMPPStream&) override { add("DidConnect"); }
    void xmppStreamWillSecureWithSettings(XMPPStream&, base::Value& settings) override;
    void xmppStreamDidSecure(XMPPStream&) override { add("DidSecure"); }
    void xmppStreamDidAuthenticate(XMPPStream&) override { add("DidAuthenticate"); }
    void xmppStreamDidNotAuthenticate(XMPPStream&, const base::XmlElementPtr& e) override {
        add("DidNotAuthenticate", e);
    }
    void xmppStreamDidRegister(XMPPStream&) override { add("DidRegister"); }
    void xmppStreamDidNotRegister(XMPPStream&, const base::XmlElementPtr& e) override {
        add("DidNotRegister", e);
    }
    bool xmppStreamDidReceiveIQ(XMPPStream&, const base::XmlElementPtr& iq) override;
    void xmppStreamDidReceiveMessage(XMPPStream&, const base::XmlElementPtr& e) override {
        add("DidReceiveMessage", e);
    }
    void xmppStreamDidReceivePresence(XMPPStream&, const base::XmlElementPtr& e) override {
        add("DidReceivePresence", e);
    }
    void xmppStreamDidReceiveError(XMPPStream&, const base::XmlElementPtr& e) override {
        add("DidReceiveError", e);
    }
    void xmppStreamDidSendIQ(XMPPStream&, const base::XmlElementPtr& e) override { add("DidSendIQ", e); }
    void xmppStreamDidSendMessage(XMPPStream&, const base::XmlElementPtr& e) override {
        add("DidSendMessage", e);
    }
    void xmppStreamDidSendPresence(XMPPStream&, const base::XmlElementPtr& e) override {
        add("DidSendPresence", e);
    }
    void xmppStreamDidFailToSendIQ(XMPPStream&, const base::XmlElementPtr& e, const std::string& err) override {
        add("DidFailToSendIQ", e, err);
    }
    void xmppStreamDidFailToSendMessage(XMPPStream&, const base::XmlElementPtr& e,
                                        const std::string& err) override {
        add("DidFailToSendMessage", e, err);
    }
    void xmppStreamDidFailToSendPresence(XMPPStream&, const base::XmlElementPtr& e,
                                         const std::string& err) override {
        add("DidFailToSendPresence", e, err);
    }
    void xmppStreamWasToldToDisconnect(XMPPStream&) override { add("WasToldToDisconnect"); }
    // The error goes into Event::text, with no element.
    void xmppStreamDidDisconnect(XMPPStream&, const std::string& error) override {
        add("DidDisconnect", nullptr, error);
    }

private:
    // Every report ends here: appends under the lock and wakes all waiters.
    void add(const std::string& name, base::XmlElementPtr e = nullptr, std::string text = {});

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Event> events_;
    // Both hooks are read under mutex_ but called outside it, so a hook can call back into this
    // object without blocking on the non-recursive mutex.
    std::function<bool(const base::XmlElementPtr&)> iqHandler_;
    std::function<void(base::Value&)> tlsFill_;
    // Last: destroyed first, draining its tasks while the rest still lives.
    base::QueuePtr queue_;
};
