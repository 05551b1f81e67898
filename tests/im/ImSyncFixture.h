#pragma once
#include "ImManagerFixture.h"

#include "service/RecordedRequest.h"
#include "service/ServiceAccounts.h"

#include <memory>
#include <string>
#include <vector>

// The manager against the stand-in service with per-user data
// (ServiceAccounts), on the virtual clock, which the store's own clock reads
// too. signIn() runs a whole first sync from the service's key and time
// without an XMPP server; the steps can then be called one by one.
class ImSyncFixture : public ImManagerFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The key and time of the service for "alice", then the first sync to
    // its end (the short path when signed in before).
    void signIn(const std::string& key = "K-1");
    // Runs the manager's queues, those of this extension included.
    void settleAll();

    // Requests to a path and their JSON bodies.
    std::vector<RecordedRequest> requestsTo(const std::string& path) const { return service_.requests(path); }
    static base::Value json(const RecordedRequest& request);
    // The paths of every request since the last clearRequests(), in order,
    // leaving out those in `except`.
    std::vector<std::string> paths(const std::vector<std::string>& except = {}) const;
    // "server=localhost&c=zarvo&u=alice&k=<key>&p=iphone&v=1.0.7"
    std::string serverQuery(const std::string& key = "K-1") const;
    // "u=alice&k=<key>&platform=iphone&version=1.0.7"
    std::string platformQuery(const std::string& key = "K-1") const;

    std::string jid(const std::string& user) const { return user + "@" + domain_; }
    std::string room(const std::string& name) const { return name + "@conference." + domain_; }
    // Stores a received one-to-one message.
    void storeMessage(const std::string& id, const std::string& peer, int64_t date, int state = 0,
                      int direction = 1);

    std::unique_ptr<ServiceAccounts> accounts_;
};
