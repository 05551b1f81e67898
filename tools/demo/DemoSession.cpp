/*
 * Runs one account directly on the XMPP facade, with no IM manager or store. The constructor
 * registers a printing handler for event 10 and for each of events 200 to 240, each appending
 * (event, payload) to events_. It also observes the process-wide sent-message notification and
 * keeps receipts only for ids this session recorded in sent_. The waits spin the main queue and
 * rescan the whole of events_ or receipts_, so an event that arrived before a wait began still
 * counts.
 */
#include "DemoSession.h"

#include "xmpp/facade/XmppEventType.h"
#include "xmpp/engine/XmppStack.h"

#include "store/AppBundle.h"

#include "base/Logger.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <algorithm>
#include <iostream>
#include <mutex>

#include "DemoPrint.h"

DemoSession::DemoSession(std::string user, std::string password, const Settings& settings)
    : user_(std::move(user)), password_(std::move(password)), settings_(settings),
      facade_(XmppImManager::create()) {
    // Event 10 plus every number from 200 to 240 inclusive, 42 events in all.
    std::vector<int32_t> numbers = {10};
    for (int32_t e = 200; e <= 240; ++e) numbers.push_back(e);
    for (int32_t e : numbers) {
        // All handlers share target_ as their owner, and e is captured by value so each handler
        // prints its own number.
        facade_->addTarget(target_,
                           {"print:", [this, e](const XmppEventPayload& p) {
                                // The remote key is a credential: never printed.
                                base::Value shown = p.value;
                                // Only a string RemoteKey is redacted, and only in the printed
                                // copy; events_ keeps the unredacted payload.
                                if (shown.is_object() && shown.contains("RemoteKey") && shown["RemoteKey"].is_string())
                                    shown["RemoteKey"] = base::Logger::redact(shown["RemoteKey"].get<std::string>());
                                print("event " + std::to_string(e) + " " + shown.dump());
                                events_.push_back({e, p.value});
                            }},
                           e);
    }
    // The token is kept so that the destructor removes exactly this observer.
    receiptToken_ = base::NotificationCenter::defaultCenter().addObserver(
        "kXmppStreamDidSendMessage", [this](const base::Notification& n) {
            // The notification is process-wide: keep the receipts of this
            // session's own messages.
            const std::string id = n.object.value("messageId", "");
            // An id absent from sent_, including the empty one used when the object has no
            // messageId, is dropped.
            if (std::find(sent_.begin(), sent_.end(), id) == sent_.end()) return;
            print("receipt for " + id);
            receipts_.push_back(id);
        });
}

DemoSession::~DemoSession() {
    base::NotificationCenter::defaultCenter().removeObserver(receiptToken_);
}

void DemoSession::login() {
    facade_->setHostName(settings_.host);
    facade_->setDomain(settings_.domain);
    facade_->setPort(settings_.port);
    facade_->setAppVersion(AppBundle::bundleVersion());
    facade_->setPlatform("IOS");
    facade_->setProductType(1);
    facade_->setLoginType(1);
    auto stream = facade_->xmppStack()->innerStream();
    // An empty caFile leaves the stream's trust settings as they were.
    if (!settings_.caFile.empty()) stream->setTrustedCAFile(settings_.caFile);
    facade_->setAllowUnencryptedLogin(settings_.allowUnencryptedLogin);
    print("logging in to " + settings_.host + ":" + std::to_string(settings_.port));
    facade_->loginwithName(user_, password_);
}

bool DemoSession::runUntil(const std::function<bool()>& pred, double seconds) {
    return base::MainQueue::shared()->runUntil(pred, seconds);
}

bool DemoSession::waitForLogin(double seconds) {
    // Online (event 200) and keyed by the service (event 235), in either order.
    bool failed = false;
    // For example, events 235 then 200 end the wait ready, while a 201 at any point makes the
    // predicate true and the result false.
    const bool ready = runUntil(
        [&] {
            bool online = false;
            bool keyed = false;
            for (const auto& [e, v] : events_) {
                if (e == XmppEventLoginFaild) failed = true;
                if (e == XmppEventLoginComplate) online = true;
                if (e == XmppEventRemoteKeyAndSystemTime) keyed = true;
            }
            return failed || (online && keyed);
        },
        seconds);
    return ready && !failed;
}

bool DemoSession::sendChat(const std::string& toJid, const std::string& text,
                           const std::string& msgId) {
    // The id is recorded before the write so that the receipt observer recognises it.
    sent_.push_back(msgId);
    const bool written =
        facade_->sendMessageWithInfo(text, R"({"demo":true})", toJid, msgId, 1, "");
    print(std::string("message ") + msgId + " to " + toJid + (written ? " written" : " NOT written"));
    return written;
}

bool DemoSession::waitForChat(const std::string& text, double seconds) {
    return runUntil(
        [&] {
            for (const auto& [e, v] : events_) {
                if (e == XmppEventChatMsg && v.value("msg", "") == text) return true;
            }
            return false;
        },
        seconds);
}

std::optional<std::string> DemoSession::waitForChatFrom(const std::string& fromUser, double seconds) {
    // Returns the text of the first matching event in history, so repeated calls give the same
    // text; on a timeout it stays empty.
    std::optional<std::string> text;
    runUntil(
        [&] {
            for (const auto& [e, v] : events_) {
                if (e == XmppEventChatMsg && v.value("fromId", "") == fromUser) {
                    text = v.value("msg", "");
                    return true;
                }
            }
            return false;
        },
        seconds);
    return text;
}

bool DemoSession::waitForReceipt(const std::string& msgId, double seconds) {
    return runUntil(
        [&] {
            for (const auto& id : receipts_) if (id == msgId) return true;
            return false;
        },
        seconds);
}

void DemoSession::logout() {
    facade_->quitLogin();
    print("logged out");
}

void DemoSession::print(const std::string& text) const {
    std::lock_guard<std::mutex> lock(printMutex());
    // Uses the same process-wide lock as DemoImClient, so the accounts' lines never interleave.
    std::cout << "[" << user_ << "] " << text << std::endl;
}
