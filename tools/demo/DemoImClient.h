#pragma once
#include "DemoSession.h"

#include "im/manager/KX_IMManager.h"

#include "store/KX_NavConfigManager.h"

#include "xmpp/facade/XmppImManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One user signed in through the IM manager, as the client application
// signs in: the navigation configuration points XMPP at the chat server and
// HTTP at the stand-in service (its root URL); every notification of the manager is printed
// as it arrives (on the main queue, which the waits run).
class DemoImClient {
public:
    // The same connection settings as the peer's session.
    using Settings = DemoSession::Settings;

    DemoImClient(std::string user, std::string password, const Settings& settings, const std::string& serviceRoot);
    ~DemoImClient();

    // Starts the login; runs the main queue until the first sync is done (or
    // the login failed).
    bool signIn(double seconds);
    // Runs the main queue until a message from `jid` with this text has been
    // announced.
    bool waitForMessage(const std::string& jid, const std::string& text, double seconds);
    // The texts announced from `jid` so far, oldest first.
    std::vector<std::string> messagesFrom(const std::string& jid) const;
    // Runs the main queue until more than `heard` messages from `jid` have
    // been announced; the text of the next one, or nothing.
    std::optional<std::string> waitForMessageFrom(const std::string& jid, size_t heard, double seconds);
    // Creates, stores and sends a text; runs until the service acknowledged it.
    bool reply(const std::string& jid, const std::string& text, double seconds);
    // Prints the stored rows of one conversation and its row in the list.
    void printConversation(const std::string& jid);
    void signOut();

    const std::shared_ptr<KX_IMManager>& manager() const { return manager_; }
    std::string jid() const { return user_ + "@" + settings_.domain; }

private:
    void print(const std::string& text) const;
    static bool runUntil(const std::function<bool()>& pred, double seconds);

    std::string user_;
    std::string password_;
    Settings settings_;
    std::unique_ptr<KX_NavConfigManager> nav_;
    std::shared_ptr<XmppImManager> facade_;
    std::shared_ptr<KX_IMManager> manager_;
    bool failed_ = false;
    std::vector<std::pair<std::string, std::string>> announced_;  // (jid, text) of message updates
};
