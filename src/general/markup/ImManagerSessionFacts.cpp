/*
 * Answers the session questions of the mark-up views by asking the IM manager and the navigation
 * configuration. Each method uses the manager it was given, or looks up the shared one at every
 * call when none was given.
 */
#include "general/markup/ImManagerSessionFacts.h"

#include "im/manager/KX_IMManager.h"
#include "store/KX_NavConfigManager.h"

ImManagerSessionFacts::ImManagerSessionFacts(std::shared_ptr<KX_IMManager> manager, KX_NavConfigManager* navConfig)
    : manager_(std::move(manager)), navConfig_(navConfig)
{
}

std::shared_ptr<KX_IMManager> ImManagerSessionFacts::manager() const
{
    return manager_ ? manager_ : KX_IMManager::sharedInstance();
}

std::optional<std::string> ImManagerSessionFacts::getLastUserName()
{
    return manager()->getLastUserName();
}

std::string ImManagerSessionFacts::myRemotelogginKey()
{
    return manager()->myRemotelogginKey();
}

std::string ImManagerSessionFacts::getLastJid()
{
    return manager()->getLastJid();
}

std::optional<std::string> ImManagerSessionFacts::myNickname()
{
    auto m = manager();
    // A nickname hook, when set, wins over the manager's name, and an empty result becomes
    // nothing.
    const std::string name = m->hooks().myNickname ? m->hooks().myNickname() : m->getName();
    if (name.empty()) return std::nullopt;
    return name;
}

std::string ImManagerSessionFacts::innerFileHttpHost()
{
    // Trailing slashes are cut, so "host//" becomes "host"; MarkupParser joins this root to a path
    // with a single '/'.
    std::string root = (navConfig_ ? *navConfig_ : KX_NavConfigManager::sharedInstance()).innerFileHttpHost();
    while (!root.empty() && root.back() == '/') root.pop_back();
    return root;
}

base::Value ImManagerSessionFacts::getUserInfoByUserId(const std::string& jid)
{
    return manager()->getUserInfoByUserId(jid);
}
