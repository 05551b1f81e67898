/*
 * Answers session questions by asking an IM manager: the one given, or else the shared instance
 * fetched on every call. Only the remote key is reshaped.
 */
#include "input/services/IMManagerServiceSession.h"

#include "im/manager/KX_IMManager.h"

IMManagerServiceSession::IMManagerServiceSession(std::shared_ptr<KX_IMManager> manager)
    : manager_(std::move(manager))
{
}

std::shared_ptr<KX_IMManager> IMManagerServiceSession::manager() const
{
    return manager_ ? manager_ : KX_IMManager::sharedInstance();
}

std::optional<std::string> IMManagerServiceSession::getLastUserName()
{
    return manager()->getLastUserName();
}

std::optional<std::string> IMManagerServiceSession::myRemotelogginKey()
{
    const std::string key = manager()->myRemotelogginKey();
    // An empty key from the manager is reported as none, so callers test for presence rather than
    // for emptiness.
    if (key.empty()) return std::nullopt;
    return key;
}

std::string IMManagerServiceSession::getAppVersion()
{
    return manager()->getAppVersion();
}

std::string IMManagerServiceSession::innerFileHttpHost()
{
    // The manager's innerFileHost supplies the file root under this interface's name.
    return manager()->innerFileHost();
}
