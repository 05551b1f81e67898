/*
 * Turns each XmppStackDelegate callback into one line of its public EventLog, so a test can wait
 * for, count or check the session's reports from any thread. A login failure keeps its code and
 * message in brackets; registerFaild records only its name, without the error text.
 */
#pragma once
#include "xmpp/engine/XmppStackDelegate.h"

#include "EventLog.h"

// Writes every session report into an EventLog.
class RecordingStackDelegate : public XmppStackDelegate {
public:
    EventLog log;

    void beginToConnect() override { log.add("beginToConnect"); }
    void connected() override { log.add("connected"); }
    void loginComplate() override { log.add("loginComplate"); }
    void loginFaildWithErrCode(const std::string& code, const std::string& message) override {
        log.add("loginFaild[" + code + "][" + message + "]");
    }
    void disconnectedEvent() override { log.add("disconnectedEvent"); }
    void onDisconnect() override { log.add("onDisconnect"); }
    void registerSuccess() override { log.add("registerSuccess"); }
    void registerFaild(const std::string& error) override { log.add("registerFaild"); }
};
