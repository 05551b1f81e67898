#pragma once
#include "input/services/ServiceSession.h"

#include <memory>

class KX_IMManager;

// The session as the IM manager keeps it: its user name, the remote key of
// the login, its version, and the file root of its server list.
class IMManagerServiceSession : public ServiceSession {
public:
    // Null: the process's manager, asked at each call.
    explicit IMManagerServiceSession(std::shared_ptr<KX_IMManager> manager = nullptr);

    std::optional<std::string> getLastUserName() override;
    // Nothing while the manager has no key.
    std::optional<std::string> myRemotelogginKey() override;
    std::string getAppVersion() override;
    std::string innerFileHttpHost() override;

private:
    std::shared_ptr<KX_IMManager> manager() const;

    std::shared_ptr<KX_IMManager> manager_;
};
