#pragma once
#include "general/markup/SessionFacts.h"

#include <memory>

class KX_IMManager;
class KX_NavConfigManager;

// The session as the IM manager keeps it, for the text and bubble views: the
// user name, remote key and jid of the login, the user's display name (the
// manager's, nothing while it has none), the stored user rows, and the file
// root of the navigation configuration. The application installs it at
// start-up (MarkupServices::setSession).
class ImManagerSessionFacts : public SessionFacts {
public:
    // Null: the process's manager and navigation configuration, asked at
    // each call.
    explicit ImManagerSessionFacts(std::shared_ptr<KX_IMManager> manager = nullptr,
                                   KX_NavConfigManager* navConfig = nullptr);

    std::optional<std::string> getLastUserName() override;
    std::string myRemotelogginKey() override;
    std::string getLastJid() override;
    std::optional<std::string> myNickname() override;
    std::string innerFileHttpHost() override;
    base::Value getUserInfoByUserId(const std::string& jid) override;

private:
    std::shared_ptr<KX_IMManager> manager() const;

    std::shared_ptr<KX_IMManager> manager_;
    KX_NavConfigManager* navConfig_;
};
