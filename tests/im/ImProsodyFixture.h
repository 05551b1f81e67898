#pragma once
#include "ImManagerFixture.h"

#include "support/ProsodyServer.h"

#include "xmpp/engine/XmppStack.h"

#include <optional>
#include <utility>
#include <vector>

// A second account on the same server, through an XMPP facade of its own:
// the peer of the account that the manager signs in.
class ProsodyPeer {
public:
    ProsodyPeer(const ProsodyServer& server, const std::string& user, const std::string& password);
    ~ProsodyPeer();

    std::shared_ptr<XmppImManager> facade = XmppImManager::create();
    std::string jid;
    // The first payload of the event, taken out; waits on the main queue.
    std::optional<base::Value> waitFor(int32_t event, double seconds = 20);

private:
    std::mutex mutex_;
    std::vector<std::pair<int32_t, base::Value>> events_;
};

// The manager against a real prosody with the service's module on loopback
// ("alice" with "pa-ss", "bob" with "pb-ss"), the stand-in service for HTTP
// and the real clock.
class ImProsodyFixture : public ImManagerFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs alice in through the manager; true once the first sync is done.
    bool loginAlice(const std::string& password = "pa-ss");
    // Bob online through his own facade.
    ProsodyPeer& bob();

    std::unique_ptr<ProsodyServer> server_;
    std::unique_ptr<ProsodyPeer> bob_;
    // More lines for the server's configuration (options of the module).
    std::string extraProsodyConfig_;

    // The record of what prosody routed, when the module is told to keep
    // one ("zarvo_history_file"): its file, and its lines parsed.
    std::string routedFile() const;
    std::vector<base::Value> routed() const;
};
