// The manager itself: creation and start, queues and caches, the work state,
// the two user switches, the account accessors and the cache clearing.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"
#include "im/manager/ImSettingsKeys.h"
#include "im/platform/HeadlessApplication.h"
#include "im/platform/QtImGraphics.h"
#include "im/platform/MessageTypeSet.h"

#include "xmpp/facade/XmppImManager.h"

#include "store/AppBundle.h"
#include "store/BuildSettings.h"
#include "store/IMDataManager.h"
#include "store/KX_NavConfigManager.h"
#include "store/LastUserNameSource.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/AppHome.h"
#include "base/Keychain.h"
#include "base/Logger.h"
#include "base/MainQueue.h"
#include "base/SerialQueue.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

using base::Value;
namespace keys = ImSettingsKeys;

namespace {

// The settings store asks the manager whose per-user scope is current.
class ManagerUserNameSource : public LastUserNameSource {
public:
    explicit ManagerUserNameSource(std::weak_ptr<KX_IMManager> manager) : manager_(std::move(manager)) {}
    // When the manager has been destroyed the weak lock fails and the settings store is told there
    // is no user name; the weak hold keeps the store's reference from keeping the shared manager
    // alive.
    std::optional<std::string> getLastUserName() override {
        if (auto m = manager_.lock()) return m->getLastUserName();
        return std::nullopt;
    }

private:
    std::weak_ptr<KX_IMManager> manager_;
};

// What configureShared gave, until the process's manager takes it.
struct SharedConfiguration {
    std::mutex mutex;
    // Set by the first sharedInstance call; from then on configureShared throws, because the
    // dependencies have already been moved into the manager.
    bool made = false;
    KX_IMManager::Dependencies deps;
};

// A function-local static is built on first use and its construction is thread-safe, so
// configureShared and sharedInstance share it whichever of them runs first.
SharedConfiguration& sharedConfiguration() {
    static SharedConfiguration configuration;
    return configuration;
}

}  // namespace

void KX_IMManager::configureShared(Dependencies deps) {
    SharedConfiguration& shared = sharedConfiguration();
    std::lock_guard<std::mutex> lock(shared.mutex);
    // The check and the store happen under the same mutex that sharedInstance takes, so a call
    // racing with the first sharedInstance either lands before it and is used, or sees made and
    // throws.
    if (shared.made) {
        BLOG(Error, "the shared IM manager exists already: its dependencies cannot change");
        throw std::logic_error("KX_IMManager::configureShared called after the shared manager was made");
    }
    shared.deps = std::move(deps);
}

std::shared_ptr<KX_IMManager> KX_IMManager::sharedInstance() {
    // The lambda runs exactly once, when the static is first initialised; concurrent callers wait
    // for it and then get the same manager.
    static std::shared_ptr<KX_IMManager> instance = [] {
        Dependencies deps;
        {
            SharedConfiguration& shared = sharedConfiguration();
            std::lock_guard<std::mutex> lock(shared.mutex);
            // made is set before the dependencies are moved out, all under the lock, so later
            // configureShared calls fail instead of filling a configuration nobody reads.
            shared.made = true;
            deps = std::move(shared.deps);
        }
        auto manager = create(std::move(deps));
        ZarvoUserCacheManager::shareInstance().setLastUserNameSource(
            std::make_shared<ManagerUserNameSource>(manager));
        // The shared file transfers and the service calls work for it.
        ImServiceContext::setShared(manager->serviceContext());
        return manager;
    }();
    return instance;
}

std::shared_ptr<KX_IMManager> KX_IMManager::create(Dependencies deps) {
    // The constructor is private, so plain new is used rather than make_shared; weak_from_this
    // works only once this shared_ptr owns the object, which is why the service context and
    // initManager, whose observers capture weak pointers, come after this line.
    std::shared_ptr<KX_IMManager> manager(new KX_IMManager(std::move(deps)));
    manager->serviceContext_ = makeServiceContext(manager);
    manager->initManager();
    return manager;
}

// Each empty dependency falls back to the process's shared one; settings, navConfig and http are
// raw pointers the manager does not own. clock_ is declared before application_, so the default
// HeadlessApplication receives an already initialised clock.
KX_IMManager::KX_IMManager(Dependencies deps)
    : xmpp_(deps.xmpp ? std::move(deps.xmpp) : XmppImManager::sharedInstance()),
      clock_(deps.clock ? std::move(deps.clock) : base::Clock::shared()),
      settings_(deps.settings ? deps.settings : &ZarvoUserCacheManager::shareInstance()),
      navConfig_(deps.navConfig ? deps.navConfig : &KX_NavConfigManager::sharedInstance()),
      http_(deps.http ? deps.http : &base::HttpClient::shared()),
      application_(deps.application ? std::move(deps.application)
                                    : std::make_shared<HeadlessApplication>(clock_)),
      messageTypes_(deps.messageTypes ? std::move(deps.messageTypes) : std::make_shared<MessageTypeSet>()),
      graphics_(deps.graphics ? std::move(deps.graphics) : std::make_shared<QtImGraphics>()),
      addresses_(std::move(deps.addresses)),
      appVersion_(deps.appVersion.empty() ? AppBundle::bundleVersion() : std::move(deps.appVersion)),
      eventTarget_(std::make_shared<int>(0)),
      reservedAccounts_(std::move(deps.reservedAccounts)) {}

KX_IMManager::~KX_IMManager() { shutdown(); }

// The owner token `this` matches the one initManager passes to addObserver. started_ is cleared
// before removal, so a second call (shutdown followed by the destructor) skips the removal of
// events 0 through 240.
void KX_IMManager::shutdown() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    if (started_) {
        started_ = false;
        for (int32_t event = 0; event <= 240; ++event) xmpp_->removeEvent(event, eventTarget_.get());
    }
}

void KX_IMManager::initManager() {
    // The one-time wipe runs before the caches are restored below, so they are not read from data
    // that is about to be cleared.
    checkClearCache();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // The reachability observer belongs to the application shell, which
        // makes it before the manager; its news arrives as "kNotifyNetworkChange".
        for (const char* label : {kUpdateChatCardQueue, kLoginComplateQueue, kUpdateGroupMemberInfoQueue,
                                  kLoadUserStateQueue, kReceiveMsgQueue, kLoadUserHeaderQueue}) {
            // Six queues are made up front; "sendLogQueue", "Send Msg" and "Load History" are made
            // on first lookup by queueNamed.
            queues_[label] = base::SerialQueue::create(label);
        }
    }
    restorePersistentCaches();
    xmpp_->setProductType(1);
    xmpp_->setAppVersion(appVersion_);
    xmpp_->setPlatform("IOS");
    xmpp_->setLoginType(1);
    updateNavigationConfig();
    installSyncHooks();
    registerEvent();

    auto& center = base::NotificationCenter::defaultCenter();
    std::weak_ptr<KX_IMManager> weak = weak_from_this();
    // Each observer captures only a weak pointer, so a notification arriving after the manager is
    // gone does nothing; passing `this` as owner lets shutdown remove all three.
    center.addObserver(
        XmppImManager::kConnectingNotification,
        [weak](const base::Notification&) {
            if (auto self = weak.lock()) self->setAppWorkState(kConnecting);
        },
        this);
    center.addObserver(
        XmppImManager::kDisconnectedNotification,
        [weak](const base::Notification&) {
            if (auto self = weak.lock()) self->setAppWorkState(kDisconnected);
        },
        this);
    center.addObserver(
        ImNotifications::kNotifyNetworkChange,
        [weak](const base::Notification& note) {
            if (auto self = weak.lock()) self->networkChanged(note.object);
        },
        this);
    // Runs last because it needs application_ and the default head image.
    initGroupDefaultImage();
}

void KX_IMManager::restorePersistentCaches() {
    const std::pair<const char*, Value*> persistent[] = {
        {keys::kStickJidDic, &stickJidDic_},
        {keys::kNotReadMsgCount, &notReadMsgDic_},
        {keys::kNotReadPublicNumberMsgCount, &notReadMsgByPublicNumberDic_},
        {keys::kUserBigHeaderDic, &userBigHeaderDic_},
        {keys::kNotSendTextDic, &notSendTextDic_},
        {keys::kClinetConfigDic, &clinetConfigDic_},
        {keys::kChatIdInfoDic, &chatIdInfoDic_},
    };
    for (const auto& [key, cache] : persistent) {
        // The settings store is read outside cacheMutex_. The cache is reset to an empty object
        // and filled only from an object, so a missing or non-object value, such as null, leaves
        // {} rather than keeping the previous user's entries.
        Value stored = settings_->userObjectForKey(key);
        std::lock_guard<std::mutex> lock(cacheMutex_);
        *cache = Value::object();
        if (stored.is_object()) {
            for (const auto& [k, v] : stored.items()) (*cache)[k] = v;
        }
    }
}

void KX_IMManager::storeUserCache(const char* key, const Value& value) { settings_->setUserObject(value, key); }

// An unknown label gives nullptr, and runOn then drops its task without running it.
base::QueuePtr KX_IMManager::queueNamed(const std::string& label) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    auto it = queues_.find(label);
    if (it != queues_.end()) return it->second;
    if (label == kSendLogQueue || label == kSendMsgQueue || label == kLoadHistoryQueue) {
        return queues_[label] = base::SerialQueue::create(label);
    }
    return nullptr;
}

std::shared_ptr<IMDataManager> KX_IMManager::store() const { return IMDataManager::shareInstance(); }

// --- posting and queues

void KX_IMManager::postOnMain(base::Notification note) {
    // On the main thread observers run before this returns; from any other thread the post is
    // queued.
    if (base::MainQueue::isMainThread()) {
        base::NotificationCenter::defaultCenter().post(note);
    } else {
        postLaterOnMain(std::move(note));
    }
}

void KX_IMManager::postOnMain(const std::string& name, Value object) {
    postOnMain(base::Notification{name, std::move(object), nullptr, nullptr});
}

void KX_IMManager::postLaterOnMain(base::Notification note) {
    // Always queued, even from the main thread, so observers run only after the caller's current
    // work has finished.
    base::MainQueue::shared()->async(
        [note = std::move(note)] { base::NotificationCenter::defaultCenter().post(note); });
}

void KX_IMManager::onMain(std::function<void()> task) { base::MainQueue::shared()->async(std::move(task)); }

// A task that runs after the manager is destroyed finds the weak pointer expired and is skipped
// instead of touching freed memory.
std::function<void()> KX_IMManager::guarded(std::function<void(KX_IMManager&)> task) {
    return [weak = weak_from_this(), task = std::move(task)] {
        if (auto self = weak.lock()) task(*self);
    };
}

void KX_IMManager::runOn(const std::string& queue, std::function<void(KX_IMManager&)> task) {
    if (auto q = queueNamed(queue)) q->async(guarded(std::move(task)));
}

void KX_IMManager::runOnReceiveQueue(std::function<void(KX_IMManager&)> task) {
    // The check runs on the serial "Receive Msg" queue itself, so each decision sees the tasks
    // that were queued before it.
    runOn(kReceiveMsgQueue, [task = std::move(task)](KX_IMManager& self) {
        {
            // Behind anything still waiting, so the order stays; waiting only
            // while a login is under way (after a logout nothing is kept for
            // whoever signs in next).
            std::lock_guard<std::mutex> lock(self.waitingMutex_);
            const bool open = static_cast<bool>(self.store());
            const int32_t state = self.appWorkState();
            const bool loggingIn = state == kConnecting || state == kSyncing;
            // Examples: state kConnecting with no store gives ready false, and the task is kept;
            // state kDisconnected with no store gives neither open nor loggingIn, so it is
            // dropped; state kReady with an open store gives ready true even before
            // incomingReady_, but it still waits if anything is queued ahead of it.
            const bool ready = open && (self.incomingReady_ || !loggingIn);
            if (!ready || !self.waitingIncoming_.empty()) {
                // Kept only while up to 100000 tasks wait; beyond that the task is dropped and
                // logged.
                if ((open || loggingIn) && self.waitingIncoming_.size() < kWaitingIncomingLimit) {
                    self.waitingIncoming_.push_back(task);
                } else {
                    BLOG(Warn, "an incoming message arrived without the user's store and was dropped");
                }
                return;
            }
        }
        task(self);
    });
}

void KX_IMManager::releaseWaitingIncoming() {
    {
        std::lock_guard<std::mutex> lock(waitingMutex_);
        // Set before the drain is queued, so the drain, behind earlier receive tasks on the serial
        // queue, sees it set.
        incomingReady_ = true;
    }
    runOn(kReceiveMsgQueue, [](KX_IMManager& self) {
        // Whatever comes meanwhile joins the end of the list: the list is
        // taken until it stays empty, so the order holds.
        for (;;) {
            std::vector<std::function<void(KX_IMManager&)>> waiting;
            {
                std::lock_guard<std::mutex> lock(self.waitingMutex_);
                // A logout meanwhile (flag cleared or store closed) stops the drain and leaves the
                // remaining tasks in the list.
                if (!self.incomingReady_ || !self.store()) return;
                waiting.swap(self.waitingIncoming_);
            }
            if (waiting.empty()) return;
            // Tasks run outside waitingMutex_, since each one may itself take the lock.
            for (auto& task : waiting) task(self);
        }
    });
}

// --- work state and switches

void KX_IMManager::setAppWorkState(int32_t state) {
    // exchange returns the previous value atomically, so a repeated state posts nothing and
    // concurrent callers cannot both announce the same change.
    if (appWorkState_.exchange(state) == state) return;
    postOnMain(ImNotifications::kAppWorkStateChange, Value(static_cast<uint32_t>(state)));
}

void KX_IMManager::networkChanged(const Value& status) {
    // A number is used as it is, a boolean becomes 0 or 1, and any other type counts as 0; for
    // example, true gives 1, while a string gives kNoNetwork.
    const int64_t value = status.is_number() ? status.get<int64_t>() : (status.is_boolean() && status.get<bool>());
    if (value == 0) {
        setAppWorkState(kNoNetwork);
        return;
    }
    // A relogin is attempted only while the application is active and both a user name and a
    // keychain password are stored.
    if (application_->isActive() && getLastUserName() && getLastPassword()) relogin();
}

namespace {

bool readSwitch(ZarvoUserCacheManager& settings, const char* key) {
    Value stored = settings.appObjectForKey(key);
    // A missing switch is written as true and reported as true, so both switches start on; a
    // nonzero number also counts as on, and any other type counts as off.
    if (stored.is_null()) {
        settings.setAppObject(true, key);
        return true;
    }
    return stored.is_boolean() ? stored.get<bool>() : (stored.is_number() && stored.get<double>() != 0);
}

}  // namespace

bool KX_IMManager::isNewMsgNotify() { return readSwitch(*settings_, keys::kNewMsgNotify); }
void KX_IMManager::setNewMsgNotify(bool on) { settings_->setAppObject(on, keys::kNewMsgNotify); }
bool KX_IMManager::isAutoLogin() { return readSwitch(*settings_, keys::kAutoLogin); }
void KX_IMManager::setAutoLogin(bool on) { settings_->setAppObject(on, keys::kAutoLogin); }

void KX_IMManager::setCurrentSessionUserId(const std::optional<std::string>& jid) {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    currentSessionUserId_ = jid;
}

std::optional<std::string> KX_IMManager::currentSessionUserId() const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return currentSessionUserId_;
}

void KX_IMManager::setAllowUnencryptedLogin(bool allow) {
    allowUnencryptedLogin_.store(allow);
    // The flag is kept locally for allowUnencryptedLogin() and also forwarded, so the XMPP layer
    // applies it.
    xmpp_->setAllowUnencryptedLogin(allow);
}

// --- account and session accessors

std::optional<std::string> KX_IMManager::getLastUserName() {
    Value stored = settings_->appObjectForKey(keys::kLastUserId);
    // A non-string or empty stored id gives nothing; otherwise the id is lower-cased, so "Alice"
    // gives "alice".
    if (!stored.is_string() || stored.get<std::string>().empty()) return std::nullopt;
    return ImPayload::lowerCased(stored.get<std::string>());
}

std::optional<std::string> KX_IMManager::getLastPassword() {
    return base::Keychain::shared().get(BuildSettings::kKeychainService, keys::kKeychainPassword);
}

std::string KX_IMManager::getLastJid() {
    return ImPayload::lowerCased(getLastUserName().value_or(ZarvoUserCacheManager::kNoUser) + "@" + getDomain());
}

std::string KX_IMManager::getDomain() { return xmpp_->domain(); }

std::string KX_IMManager::remoteKey() {
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        // An empty cached key counts as missing, so while the XMPP layer has no key every call
        // asks it again.
        if (!remoteKey_.empty()) return remoteKey_;
    }
    return updateRemoteLoginKey();
}

void KX_IMManager::setRemoteKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    remoteKey_ = key;
}

std::string KX_IMManager::updateRemoteLoginKey() {
    std::string key = xmpp_->getRemoteLoginKey().value_or("");
    setRemoteKey(key);
    return key;
}

std::string KX_IMManager::getName() {
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        if (!myName_.empty()) return myName_;
    }
    // The store lookup runs without cacheMutex_ held; two concurrent callers may both look up the
    // name, and the last one to write wins. An empty result is cached as empty and therefore
    // looked up again next time.
    Value row = getUserInfoByUserId(getLastJid());
    std::string name = row.is_object() && row.contains("Name") && row["Name"].is_string()
                           ? row["Name"].get<std::string>()
                           : std::string();
    std::lock_guard<std::mutex> lock(cacheMutex_);
    myName_ = name;
    return myName_;
}

std::string KX_IMManager::webName() const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return webName_;
}

void KX_IMManager::setWebName(const std::string& name) {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    webName_ = name;
}

int64_t KX_IMManager::correctedNow() const {
    // The device clock minus the server difference: a clock at 1000 with a difference of 5 gives
    // 995.
    return static_cast<int64_t>(clock_->now() - serverTimeDiff_.load());
}

void KX_IMManager::updateLastMsgTime() {
    Value failed = settings_->userObjectForKey(keys::kGetSingleHistoryMsgError);
    // A stored history-error mark, when it is a number, takes precedence over the store's newest
    // message time; with neither, the time is 0.
    if (failed.is_number()) {
        lastMsgTime_.store(failed.get<int64_t>());
        return;
    }
    auto db = store();
    lastMsgTime_.store(db ? db->lastestMessageTime() : 0);
}

void KX_IMManager::clearLogginUser() {
    settings_->removeAppObjectForKey(keys::kLastUserId);
    // After this, getLastUserName and getLastPassword give nothing, so networkChanged no longer
    // relogs in.
    base::Keychain::shared().remove(BuildSettings::kKeychainService, keys::kKeychainPassword);
}

void KX_IMManager::sendNoPush() {
    // The hook runs only when one is installed, with no token and the own jid for both user
    // fields; the token flag is cleared in either case.
    if (hooks_.sendServer) {
        const std::string jid = getLastJid();
        hooks_.sendServer(std::nullopt, jid, jid, remoteKey());
    }
    settings_->setAppObject(false, keys::kTokenSaved);
}

ImImagePtr KX_IMManager::defaultHeaderImage() {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    // Loaded on first use; a null result is tried again on the next call.
    if (!defaultHeaderImage_) defaultHeaderImage_ = application_->imageNamed("default_header_2.png");
    return defaultHeaderImage_;
}

void KX_IMManager::setDefaultHeaderImage(ImImagePtr image) {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    defaultHeaderImage_ = std::move(image);
}

ImImagePtr KX_IMManager::groupDefaultImage() const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return groupDefaultImage_;
}

// --- cache clearing

void KX_IMManager::checkClearCache() {
    Value done = settings_->appObjectForKey(keys::kClearCacheCheck);
    // Any positive number marks the wipe as done. The mark is written after clearcache, because
    // clearing the application cache would erase it.
    if (done.is_number() && done.get<double>() > 0) return;
    clearcache();
    settings_->setAppObject(1, keys::kClearCacheCheck);
}

void KX_IMManager::clearcache() {
    IMDataManager::clearDataBaseCache();
    // The folder path is computed before the caches are cleared: clearing the application cache
    // removes kLastUserId, which getLastJid reads.
    const std::string folder = base::AppHome::documents() + "/" + getLastJid();
    // Stickers and chat colours are read out before the clear and written back after it, so they
    // survive the wipe.
    const Value stickers = settings_->appObjectForKey(keys::kCollectionCacheKey);
    const Value colours = settings_->appObjectForKey(keys::kChatColorInfo);
    settings_->clearUserCache();
    settings_->clearAppCache();
    if (!stickers.is_null()) settings_->setAppObject(stickers, keys::kCollectionCacheKey);
    if (!colours.is_null()) settings_->setAppObject(colours, keys::kChatColorInfo);
    std::error_code ec;
    // The error_code overload never throws; a folder that is missing or cannot be removed is left
    // as it is.
    std::filesystem::remove_all(folder, ec);
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        groupMsgMaxVersion_ = Value::object();
        lastLoginTimeDic_ = Value::object();
    }
    // Also removes the keychain password, which the settings clear does not touch.
    clearLogginUser();
    isBackgroundLogin_.store(false);
}

std::vector<ImApplication::Rect> KX_IMManager::groupDefaultImageTiles() {
    std::vector<ImApplication::Rect> tiles;
    // A 3 by 3 grid with a 41-point step, a 40-point tile plus a 1-point gap: i = 4 gives the tile
    // at (41, 41), and the last tile spans 82 to 122, filling the 122-point image.
    for (int i = 0; i < 9; ++i) tiles.push_back({(i % 3) * 41.0, (i / 3) * 41.0, 40, 40});
    return tiles;
}

void KX_IMManager::initGroupDefaultImage() {
    // Fetched before cacheMutex_ is locked, because defaultHeaderImage locks that same
    // non-recursive mutex itself.
    ImImagePtr tile = defaultHeaderImage();
    ImImagePtr image = application_->drawTiles(122, 122, groupDefaultImageTiles(), tile);
    std::lock_guard<std::mutex> lock(cacheMutex_);
    groupDefaultImage_ = std::move(image);
}
