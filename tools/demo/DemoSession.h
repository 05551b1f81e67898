#pragma once
#include "xmpp/XmppStack.h"
#include "xmpp/XmppStackDelegate.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One user's session for the demo: prints what the engine reports and the
// chat messages that arrive.
class DemoSession : public XmppStackDelegate,
                    public XMPPStreamDelegate,
                    public std::enable_shared_from_this<DemoSession> {
public:
    struct Settings {
        std::string host;
        int port = 5222;
        std::string domain;
        std::string caFile;
        bool allowPlaintext = false;
    };

    DemoSession(std::string user, std::string password, const Settings& settings);
    ~DemoSession() override;

    // Starts the login; false when the engine refused to start it.
    bool login();
    // Waits (real time) until the login completed or failed.
    bool waitForLogin(double seconds);
    // Sends a chat message to a JID and waits for it to be written.
    bool sendChat(const std::string& toJid, const std::string& text);
    // Waits (real time) until a chat message with this text arrived.
    bool waitForChat(const std::string& text, double seconds);
    void logout();
    // Waits (real time) until the connection is closed.
    bool waitForDisconnect(double seconds);

    const std::string& user() const { return user_; }
    // The session's full JID (user@domain/resource).
    std::string fullJid() const { return stack_->innerStream()->myJID().full(); }

    // XmppStackDelegate
    void beginToConnect() override;
    void loginComplate() override;
    void loginFaildWithErrCode(const std::string& code, const std::string& message) override;
    void disconnectedEvent() override;

    // XMPPStreamDelegate (chat messages only)
    void xmppStreamDidReceiveMessage(XMPPStream& sender, const base::XmlElementPtr& message) override;

private:
    void print(const std::string& text) const;

    std::string user_;
    std::string password_;
    Settings settings_;
    std::shared_ptr<XmppStack> stack_;

    std::mutex mutex_;
    std::condition_variable cv_;
    bool loggedIn_ = false;
    bool failed_ = false;
    bool disconnected_ = false;
    std::vector<std::string> received_;
};
