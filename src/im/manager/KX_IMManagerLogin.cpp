// Login, logout and session start: storing the account, the XMPP login, the
// per-user folder and store, and the post-login sync in its fixed order.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"
#include "im/manager/ImSettingsKeys.h"
#include "im/service/ImHttp.h"

#include "xmpp/facade/XmppImManager.h"

#include "store/AppInfo.h"
#include "store/BuildSettings.h"
#include "store/Database.h"
#include "store/DatabaseOperator.h"
#include "store/IMDataManager.h"
#include "store/UUIDTools.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/AppHome.h"
#include "base/AtomicFile.h"
#include "base/Keychain.h"
#include "base/Logger.h"
#include "base/UserDefaults.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

using base::Value;
namespace keys = ImSettingsKeys;

namespace {

// Creates the folder and any missing parents. The error_code overload does not throw, so an
// existing folder or a failure passes silently.
void makeFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
}

// Backup tools on Linux skip a folder that holds this tag (--exclude-caches).
constexpr const char* kBackupExclusionTag = "CACHEDIR.TAG";
constexpr const char* kBackupExclusionSignature =
    "Signature: 8a477f597d28d172789f06886806bc55\n"
    "# This folder holds one account's chat store; backups leave it out.\n";

}  // namespace

// --- the account

void KX_IMManager::saveUserInfoWithName(const std::string& name, const std::string& password) {
    // The name is lowercased before it becomes the keychain user name and the last user id. The
    // same account typed with other capitals is thus stored under one name. The password is kept
    // as given.
    const std::string lower = ImPayload::lowerCased(name);
    UUIDTools::setUserName(lower);
    settings_->setAppObject(lower, keys::kLastUserId);
    base::Keychain::shared().set(BuildSettings::kKeychainService, keys::kKeychainPassword, password);
}

void KX_IMManager::registerWithUserName(const std::string& name, const std::string& password) {
    saveUserInfoWithName(name, password);
}

void KX_IMManager::loginWithUserName(const std::string& name, const std::string& password) {
    saveUserInfoWithName(name, password);
    // The XMPP login receives the name as typed, not the lowercased one stored above.
    xmpp_->loginwithName(name, password);
}

void KX_IMManager::relogin() { xmpp_->relogin(); }

bool KX_IMManager::forgelogin() {
    // isLogin_ mirrors whether the forged login started.
    const bool started = xmpp_->forgelogin();
    isLogin_.store(started);
    return started;
}

void KX_IMManager::quitLogin() {
    // Only a logged-in manager is torn down; a second call does nothing.
    if (!isLogin_.load()) return;
    // loginComplate hands postLoginSync the value of logouts_ read at that moment. Raising it here
    // means a sync still queued carries an older number than logouts_ holds from now on.
    ++logouts_;
    isLogin_.store(false);
    // With the background flag cleared, the next completed login takes the full sync path in
    // postLoginSync.
    isBackgroundLogin_.store(false);
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        friendDescDic_ = Value::object();
        friendInfoDic_ = Value::object();
        groupMsgMaxVersion_ = Value::object();
        // The conversations' last time rows are in this user's store: the
        // next session starts its own.
        timeStempDic_ = Value::object();
        // So are the counts and mention markers, and the own name is this
        // user's: another user signing in next must not be shown them.
        notReadMsgByGroupDic_ = Value::object();
        hasAtMeDic_ = Value::object();
        hasAtAllDic_ = Value::object();
        myName_.clear();
        webName_.clear();
    }
    // The live-location shares were this user's: none outlives the session.
    clearShareLocations();
    // The XMPP session and the store close only after the caches are emptied. Messages waiting for
    // a store are then dropped, and incomingReady_ stays false until the next session.
    xmpp_->quitLogin();
    if (auto db = store()) db->closeDataBase();
    std::lock_guard<std::mutex> lock(waitingMutex_);
    incomingReady_ = false;
    waitingIncoming_.clear();
}

void KX_IMManager::resetIP(const std::string& host, int32_t port, const std::string& domain,
                           const std::string& httpServer, const std::string&) {
    // The last argument is not used. The HTTP root is stored under cacheMutex_ for httpRootHost.
    xmpp_->resetIP(host, port, domain);
    std::lock_guard<std::mutex> lock(cacheMutex_);
    httpRootHost_ = httpServer;
}

Value KX_IMManager::PirunLoginWithUserId(const std::string& userId, const std::string& rsaPassword,
                                         const std::string& type) {
    // Posts a fixed form to get_power under the HTTP root, with the app version and platform in
    // the query. When jsonReply yields nothing, the result is a null Value.
    Value form = Value::object();
    form["strid"] = userId;
    form["password"] = rsaPassword;
    form["type"] = type;
    form["loginsource"] = "2";
    form["devicename"] = AppInfo::deviceName();
    form["usermac"] = AppInfo::appAID();
    form["port"] = "5222";
    form["osType"] = "13";
    form["terminalType"] = "02";
    const std::string url = httpRootHost() + "/get_power?" + ImHttp::query({{"v", appVersion_}, {"p", "iphone"}});
    auto reply = ImHttp::jsonReply(http_->send(ImHttp::postForm(url, getFormStringByDiction(form))));
    return reply ? *reply : Value();
}

// --- the per-user folder and store

std::string KX_IMManager::accountFolder() { return base::AppHome::documents() + "/" + getLastJid(); }

// Empty until makeAccountFolders runs in the full sync. downLoadFile and groupHeaderImageCachePath
// return this same path.
std::string KX_IMManager::imageCachePath() const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return imageCachePath_;
}

std::string KX_IMManager::downLoadFile() const { return imageCachePath(); }

std::string KX_IMManager::groupHeaderImageCachePath() const { return imageCachePath(); }

std::string KX_IMManager::configPath() const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return configPath_;
}

bool KX_IMManager::addSkipBackupAttributeToItemAtURL(const std::string& path) {
    std::error_code ec;
    // Only an existing directory is tagged. The tag file is written whole through AtomicFile, and
    // a failed write is logged and reported as false.
    if (!std::filesystem::is_directory(path, ec)) return false;
    const std::string tag = (std::filesystem::path(path) / kBackupExclusionTag).string();
    if (!base::AtomicFile::write(tag, kBackupExclusionSignature, 0644)) {
        BLOG(Warn, "Error excluding " << std::filesystem::path(path).filename().string() << " from backup "
                                      << "cannot write " << kBackupExclusionTag);
        return false;
    }
    return true;
}

void KX_IMManager::initDB() {
    // The store opens first, so the incoming messages held back until now have a store to go to
    // when they are released.
    openStore();
    releaseWaitingIncoming();
}

void KX_IMManager::openStore() {
    // The folder is created and tagged before data.dat inside it is opened. The store's domain is
    // set only when a store came back.
    const std::string folder = accountFolder();
    makeFolder(folder);
    addSkipBackupAttributeToItemAtURL(folder);
    auto db = IMDataManager::shareInstanceWihtDBPath(folder + "/data.dat");
    if (db) db->setDomain(getDomain());
}

void KX_IMManager::makeAccountFolders() {
    // Both subfolders are created before their paths are published under cacheMutex_. A reader
    // therefore never gets the path of a folder not yet made.
    const std::string folder = accountFolder();
    const std::string images = folder + "/imageCache/";
    const std::string config = folder + "/config";
    makeFolder(images);
    makeFolder(config);
    std::lock_guard<std::mutex> lock(cacheMutex_);
    imageCachePath_ = images;
    configPath_ = config;
}

// --- session start

void KX_IMManager::loginComplate() {
    // The exchange makes the keychain name sync run at most once per manager, at the first
    // completed login. The setting is then turned off for good.
    if (!keychainNameSynced_.exchange(true)) {
        auto& defaults = base::UserDefaults::standard();
        if (defaults.boolForKey(keys::kSyncUsernameForKeychain)) {
            UUIDTools::setUserName(getLastUserName());
            defaults.setObject(keys::kSyncUsernameForKeychain, false);
            defaults.synchronize();
        }
    }
    // A background login keeps the open store and the caches in memory. Only a new session reopens
    // the store and restores the caches.
    const bool newSession = !isBackgroundLogin_.load();
    if (newSession) {
        openStore();
        if (hooks_.checkMessageState) hooks_.checkMessageState();
    }
    // The offline history is asked from the newest stored message (or from
    // where a failed sync stopped) at a login again as at the first one, so
    // a reconnection does not fetch everything since the first login anew.
    // Here, before the messages this login brings are stored.
    updateLastMsgTime();
    // Once after an installation the stored messages are forgotten: here,
    // before any message of this login is let into the store.
    if (settings_->appObjectForKey(keys::kReadMarkClearMsg).is_null()) {
        settings_->removeUserObjectForKey(keys::kNotReadMsgCount);
        settings_->removeUserObjectForKey(keys::kNotReadGroupMsgCount);
        if (auto db = store()) db->clearHistoryMsg();
        settings_->setAppObject(true, keys::kReadMarkClearMsg);
    }
    // Drafts, pins and stored counts are this account's: the ones in memory
    // may be another user's who signed out in this process, or those of the
    // account stored when the program started.
    if (newSession) restorePersistentCaches();
    // Incoming messages are let in only after the one-time history clear and the cache restore
    // above.
    releaseWaitingIncoming();
    setAppWorkState(kSyncing);
    takeLogEvents();
    // The sync runs on its own queue with the logout count of this moment, so a logout in between
    // can stop it.
    const uint64_t session = logouts_.load();
    runOn(kLoginComplateQueue, [session](KX_IMManager& self) { self.postLoginSync(session); });
}

void KX_IMManager::timed(const char* description, int32_t eventId, const std::function<void()>& step) {
    // Times one step with the manager's clock and logs it under the given event id. An empty step
    // is still logged, with a near-zero time.
    const double start = clock_->now();
    if (step) step();
    addLogEventWithDescription(description, eventId, 2, clock_->now() - start);
}

void KX_IMManager::postLoginSync(uint64_t session) {
    if (sessionEnded(session)) return;
    const double start = clock_->now();
    // The first completed login after quitLogin finds the background flag false and takes the full
    // path, which sets the flag. Later logins of the same session take the short path.
    if (isBackgroundLogin_.load()) {
        shortPathSync(start, session);
    } else {
        fullPathSync(start, session);
    }
}

void KX_IMManager::fullPathSync(double start, uint64_t session) {
    makeAccountFolders();
    failMessagesLeftSending();
    auto db = store();
    // These repairs run once, keyed by settings. The user-table cleanup repeats until
    // kFixBuddyError000 holds true. The description clear repeats until kClearUserDescInfo is set
    // to any value.
    if (settings_->appObjectForKey(keys::kFixBuddyError000) != Value(true)) {
        if (db && db->dbInstance()) {
            db->dbInstance()->syncUsingTransaction(
                [](Database& database) { database.executeNonQuery("delete from IM_User where  XmppId is null;"); });
        }
        settings_->setAppObject(true, keys::kFixBuddyError000);
    }
    if (settings_->appObjectForKey(keys::kClearUserDescInfo).is_null()) {
        if (db) db->clearUserDescInfo();
        settings_->setAppObject(true, keys::kClearUserDescInfo);
    }
    // isLogin_ and the login notice are set on the main thread, and not at all if the session
    // ended in between.
    onMain(guarded([session](KX_IMManager& self) {
        if (self.sessionEnded(session)) return;
        self.isLogin_.store(true);
        base::NotificationCenter::defaultCenter().post(ImNotifications::kNotificationLoginState, true);
    }));
    if (hooks_.checkRosterList) hooks_.checkRosterList(true);
    if (hooks_.updateOfflineMessages) hooks_.updateOfflineMessages();
    if (hooks_.updateMessageState) hooks_.updateMessageState();
    if (hooks_.updateGroupMsgMaxTime) hooks_.updateGroupMsgMaxTime(true);
    if (hooks_.quickLoginAllGroup) hooks_.quickLoginAllGroup();
    if (hooks_.loadOnlineUsers) hooks_.loadOnlineUsers();
    timed("UpdateMyCard", 10007, hooks_.updateMyCard);
    postLaterOnMain({ImNotifications::kUserListUpdate, nullptr, nullptr, nullptr});
    // Checked again after the long run of hooks, so a logout during them does not mark the app
    // ready or the next login as a background one.
    if (sessionEnded(session)) return;
    setAppWorkState(kReady);
    isBackgroundLogin_.store(true);
    // The push token is sent with the remote key as it stands at this point.
    const std::string key = remoteKey();
    timed("GetPushToken", 10006, [&] {
        if (hooks_.sendPushtokenWithKey) hooks_.sendPushtokenWithKey(key);
    });
    addLogEventWithDescription("LoginAllDone", 10002, 2, clock_->now() - start);
    sendLogHttpWithEvents(takeLogEvents());
    updateFriendList();
    if (hooks_.updateFriendInviteList) hooks_.updateFriendInviteList();
    // The full path always refreshes the service config and stamps the time that the short path
    // measures its interval against.
    if (hooks_.updateUserServiceConfig) {
        hooks_.updateUserServiceConfig();
        settings_->setUserObject(static_cast<int64_t>(clock_->now()), keys::kLastUpdateServiceConfig);
    }
}

// Messages still in the sending state when a login completes are turned to failed by the store.
// Each changed id is announced on the main thread.
void KX_IMManager::failMessagesLeftSending() {
    auto db = store();
    if (!db) return;
    for (const std::string& id : db->updateMessageFromState(Message::kSending, Message::kFailed)) {
        postOnMain(ImNotifications::kXmppStreamSendMessageFailed, Value{{"messageId", id}});
    }
}

// The reduced sync: no folders, one-time repairs, roster or own-card update. isLogin_ is set at
// once rather than on the main thread.
void KX_IMManager::shortPathSync(double start, uint64_t session) {
    if (sessionEnded(session)) return;
    isLogin_.store(true);
    failMessagesLeftSending();
    if (hooks_.updateOfflineMessages) hooks_.updateOfflineMessages();
    if (hooks_.updateMessageState) hooks_.updateMessageState();
    if (hooks_.quickLoginAllGroup) hooks_.quickLoginAllGroup();
    setAppWorkState(kReady);
    const std::string key = remoteKey();
    timed("GetPushToken", 10006, [&] {
        if (hooks_.sendPushtokenWithKey) hooks_.sendPushtokenWithKey(key);
    });
    if (hooks_.loadOnlineUsers) hooks_.loadOnlineUsers();
    addLogEventWithDescription("BGLoginAllDone", 10012, 2, clock_->now() - start);
    sendLogHttpWithEvents(takeLogEvents());
    updateFriendList();
    if (hooks_.updateFriendInviteList) hooks_.updateFriendInviteList();
    const Value last = settings_->userObjectForKey(keys::kLastUpdateServiceConfig);
    const int64_t now = static_cast<int64_t>(clock_->now());
    // The config is refreshed when no stamp is stored or more than 7200 seconds have passed. A
    // stamp of 1000 with now at 8300 gives 7300, so it refreshes. Now at 8200 gives exactly 7200,
    // so it does not.
    if (hooks_.updateUserServiceConfig && (!last.is_number() || now - last.get<int64_t>() > 7200)) {
        hooks_.updateUserServiceConfig();
        settings_->setUserObject(now, keys::kLastUpdateServiceConfig);
    }
}
