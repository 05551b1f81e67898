// The address spellings the after-login calls share, and the slots through which the login sync, the message handlers and the
// conversation rows reach the after-login operations: each filled with the
// manager's own operation, holding the manager weakly.
#include "im/manager/KX_IMManager.h"

#include "im/service/ImHttp.h"

#include "base/Clock.h"

void KX_IMManager::installSyncHooks() {
    // weak_from_this gives an empty pointer unless a shared_ptr owns the manager, and with an
    // empty pointer every slot returns a default value.
    std::weak_ptr<KX_IMManager> weak = weak_from_this();
    // A slot that calls `op` on the manager while it lives.
    auto with = [weak](auto op) {
        return [weak, op](auto&&... args) {
            // While the manager lives, the slot forwards its arguments to op unchanged.
            if (auto self = weak.lock()) return op(*self, std::forward<decltype(args)>(args)...);
            using Result = decltype(op(std::declval<KX_IMManager&>(), std::forward<decltype(args)>(args)...));
            // Once the manager is gone, the slot returns a value-initialized result: nothing for
            // void, false for bool, an empty string or Value.
            return Result();
        };
    };
    // Each assignment replaces what the slot held, so calling this again simply rebinds every
    // slot.
    ImExtensionHooks& h = hooks_;
    h.checkMessageState = with([](KX_IMManager& m) { m.checkMessageState(); });
    h.checkRosterList = with([](KX_IMManager& m, bool skip) { m.checkRosterList(skip); });
    h.updateOfflineMessages = with([](KX_IMManager& m) { m.updateOfflineMessages(); });
    h.updateMessageState = with([](KX_IMManager& m) { m.updateMessageState(); });
    h.updateGroupMsgMaxTime = with([](KX_IMManager& m, bool overwrite) { m.updateGroupMsgMaxTime(overwrite); });
    h.quickLoginAllGroup = with([](KX_IMManager& m) { m.quickLoginAllGroup(); });
    // The sync starts a new chain of online-state refreshes: a pending one
    // is cancelled first.
    h.loadOnlineUsers = with([](KX_IMManager& m) {
        // Pending refreshes are keyed by the manager's address and this name, so cancelling
        // removes only this manager's chain before the new load starts it again.
        m.clock_->cancelKey(&m, "loadOnlineUsers");
        m.loadOnlineUsers();
    });
    h.updateMyCard = with([](KX_IMManager& m) { m.updateMyCard(); });
    h.sendPushtokenWithKey = with([](KX_IMManager& m, const std::string& key) { m.sendPushtokenWithKey(key); });
    h.updateFriendInviteList = with([](KX_IMManager& m) { m.updateFriendInviteList(); });
    h.updateUserServiceConfig = with([](KX_IMManager& m) { m.updateUserServiceConfig(); });
    h.sendServer = with([](KX_IMManager& m, const std::optional<std::string>& token, const std::string& user,
                           const std::string& u, const std::string& k) { m.sendServer(token, user, u, k); });
    // The only one of the sync calls whose slot passes its result back.
    h.getPirunUserInfoForUser =
        with([](KX_IMManager& m, const std::string& user) { return m.getPirunUserInfoForUser(user); });
    h.updateUserHeaderImageWithXmppId =
        with([](KX_IMManager& m, const std::string& jid) { m.updateUserHeaderImageWithXmppId(jid); });
    h.myNickname = with([](KX_IMManager& m) { return m.myNickname(); });
    h.getMsgListByUserId = with([](KX_IMManager& m, const std::string& jid, int limit, int offset,
                                   std::function<void(std::vector<std::shared_ptr<Message>>)> completion) {
        m.getMsgListByUserId(jid, limit, offset, std::move(completion));
    });
    h.setConfigForKeyValues = with([](KX_IMManager& m, const base::Value& keyValues) {
        return m.setConfigForKeyValues(keyValues);
    });
    // Between the group operations and the after-login operations.
    h.updateChatRoomList = with([](KX_IMManager& m) { m.updateChatRoomList(); });
    h.removeSessionById = with([](KX_IMManager& m, const std::string& jid) { m.removeSessionById(jid); });
    h.updateGroupCard =
        with([](KX_IMManager& m, const std::vector<std::string>& groupIds) { return m.updateGroupCard(groupIds); });
    h.getUserCardsForGroup = with([](KX_IMManager& m, const base::Value& versions) {
        // A nullopt card list reaches the caller as a null Value.
        return m.getUserCardsForGroup(versions).value_or(base::Value());
    });
    h.updateUserBigHeaderImageUrl = with([](KX_IMManager& m, const std::string& address, const std::string& version,
                                            const std::string& userId) {
        m.updateUserBigHeaderImageUrl(address, version, userId);
    });
    h.getMucHistory = with([](KX_IMManager& m) { m.getMucHistory(); });
    h.updateMyGroupListCards =
        with([](KX_IMManager& m, const std::vector<std::string>& groupIds) { m.updateMyGroupListCards(groupIds); });
}

std::string KX_IMManager::serverQueryUrl(const std::string& path) {
    // The host, then the path, then "?" and the encoded parameters; a missing user name is sent as
    // an empty value.
    return httpRootHost() + path + "?" +
           ImHttp::query({{"server", getDomain()},
                          {"c", "zarvo"},
                          {"u", getLastUserName().value_or("")},
                          {"k", remoteKey()},
                          {"p", "iphone"},
                          {"v", appVersion_}});
}

std::string KX_IMManager::platformQueryUrl(const std::string& path) {
    // The same shape as serverQueryUrl, with platform and version names in place of p and v, and
    // no server or c parameter.
    return httpRootHost() + path + "?" +
           ImHttp::query({{"u", getLastUserName().value_or("")},
                          {"k", remoteKey()},
                          {"platform", "iphone"},
                          {"version", appVersion_}});
}
