#pragma once
#include <string>

// Reports of the protocol engine about the course of a session. Every
// operation has an empty default, so a delegate overrides only what it
// answers. All but loginComplate arrive on "xmppRunningQueue";
// loginComplate arrives on a global background queue.
class XmppStackDelegate {
public:
    virtual ~XmppStackDelegate() = default;

    // The stream is about to connect.
    virtual void beginToConnect() {}
    // The stream is negotiated up to authentication.
    virtual void connected() {}
    // The online presence is written: the session is usable.
    virtual void loginComplate() {}
    // Authentication refused: the failure's "code" (or "") and its message.
    virtual void loginFaildWithErrCode(const std::string& code, const std::string& message) {}
    // The connection is gone (first of the two disconnect reports).
    virtual void disconnectedEvent() {}
    virtual void onDisconnect() {}
    virtual void registerSuccess() {}
    // In-band registration refused; the text form of the error element.
    virtual void registerFaild(const std::string& error) {}
};
