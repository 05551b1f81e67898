#pragma once
#include "xmpp/facade/XmppImManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One user's session for the demo, through the XMPP facade: prints every
// numbered event the facade delivers and waits for the ones it needs. The
// events arrive on the main queue, which the waits run.
class DemoSession {
public:
    struct Settings {
        std::string host;
        int port = 5222;
        std::string domain;
        std::string caFile;
        bool allowUnencryptedLogin = false;
    };

    DemoSession(std::string user, std::string password, const Settings& settings);
    ~DemoSession();

    // Starts the login through the facade.
    void login();
    // Runs the main queue until the session is online (event 200) with the
    // service's key (event 235), or the login failed (event 201).
    bool waitForLogin(double seconds);
    // A chat message with extend information to a user's bare JID; true
    // once it is written.
    bool sendChat(const std::string& toJid, const std::string& text, const std::string& msgId);
    // Runs the main queue until a chat message (event 212) with this text
    // arrived.
    bool waitForChat(const std::string& text, double seconds);
    // Runs the main queue until a chat message (event 212) from that user
    // arrived; its text, or nothing.
    std::optional<std::string> waitForChatFrom(const std::string& fromUser, double seconds);
    // Runs the main queue until the service acknowledged the message.
    bool waitForReceipt(const std::string& msgId, double seconds);
    void logout();

    const std::string& user() const { return user_; }
    std::string bareJid() const { return user_ + "@" + settings_.domain; }

private:
    void print(const std::string& text) const;
    bool runUntil(const std::function<bool()>& pred, double seconds);

    std::string user_;
    std::string password_;
    Settings settings_;
    std::shared_ptr<XmppImManager> facade_;
    std::shared_ptr<int> target_ = std::make_shared<int>(0);
    std::vector<std::pair<int32_t, base::Value>> events_;
    std::vector<std::string> sent_;
    std::vector<std::string> receipts_;
    uint64_t receiptToken_ = 0;
};
