/*
 * Drives one account through the IM manager for the demo. The constructor stores a navigation
 * entry in the user cache that points XMPP at the given host and the HTTP addresses at
 * serviceRoot, builds the XMPP facade and the manager on top of it, and subscribes to a fixed set
 * of notifications. Each observed notification is printed, and message updates other than
 * timestamp rows are recorded in announced_ as (object string, text) pairs. The waits all spin the
 * shared main queue with a predicate, so announced_ and failed_ change only while that queue runs.
 * The destructor unsubscribes before it shuts the manager down.
 */
#include "DemoImClient.h"

#include "im/manager/ImNotifications.h"
#include "im/payloads/MessageTypes.h"

#include "service/ServicePaths.h"

#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "xmpp/engine/XmppStack.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <iostream>
#include <mutex>

#include "DemoPrint.h"

using base::Value;
namespace N = ImNotifications;

namespace {


// The notification names the constructor observes; any other notification is neither printed nor
// recorded.
const char* const kPrinted[] = {N::kAppWorkStateChange, N::kNotificationLoginState, N::kNotificationOutOfDate,
                                N::kUserListUpdate, N::kNotificationMessageUpdate, N::kNotificationSessionListUpdate,
                                N::kMsgNotReadCountChange, N::kFriendListUpdate, N::kRevokeMsg, N::kTyping};

}  // namespace

DemoImClient::DemoImClient(std::string user, std::string password, const Settings& settings,
                           const std::string& serviceRoot)
    : user_(std::move(user)), password_(std::move(password)), settings_(settings) {
    namespace P = ServicePaths;
    // Plain concatenation, so each path is appended to serviceRoot exactly as given, with no
    // separator added.
    auto url = [&](const char* path) { return serviceRoot + path; };
    // The server list as the navigation service would have handed it over.
    auto& cache = ZarvoUserCacheManager::shareInstance();
    cache.setAppObject(1, "kClearCacheCheck");
    // The navigation entry is written before nav_ is built on the next statement; the port is
    // stored as a string.
    cache.setAppObject(Value{{"baseaddess",
                              {{"xmpp", settings.host},
                               {"domain", settings.domain},
                               {"apiurl", url(P::kApiRoot)},
                               {"fileurl", url(P::kFileRoot)},
                               {"xmppmport", std::to_string(settings.port)}}}},
                       KX_NavConfigManager::kNavConfigKey);
    nav_ = std::make_unique<KX_NavConfigManager>();

    facade_ = XmppImManager::create();
    auto stream = facade_->xmppStack()->innerStream();
    // An empty caFile leaves the stream's trust settings as they were.
    if (!settings.caFile.empty()) stream->setTrustedCAFile(settings.caFile);

    // The manager gets the facade as a shared owner but nav_ only as a raw pointer, so nav_ must
    // outlive manager_; manager_ is declared after nav_, so it is destroyed first.
    KX_IMManager::Dependencies deps;
    deps.xmpp = facade_;
    deps.navConfig = nav_.get();
    deps.addresses.clientConfigService = url(P::kClientConfigService);
    deps.addresses.clientIpService = url(P::kClientIpService);
    deps.addresses.versionService = url(P::kVersionService);
    deps.addresses.usageCollector = url(P::kUsageCollector);
    deps.addresses.devCollector = url(P::kDevCollector);
    deps.addresses.operationsService = url(P::kOperationsService);
    deps.addresses.webCookieDomain = ".localhost";
    manager_ = KX_IMManager::create(deps);
    manager_->setAllowUnencryptedLogin(settings.allowUnencryptedLogin);

    auto& center = base::NotificationCenter::defaultCenter();
    // Each observer is registered with this as its tag, the same tag the destructor passes to
    // removeObserver.
    for (const char* name : kPrinted) {
        center.addObserver(
            name,
            [this](const base::Notification& note) {
                std::string line = "notification " + note.name;
                if (!note.object.is_null()) line += " " + note.object.dump();
                if (!note.userInfo.is_null()) line += " " + note.userInfo.dump();
                // A login-state notification whose object is false marks the login as failed, and
                // signIn's predicate stops on this flag.
                if (note.name == N::kNotificationLoginState && note.object == false) failed_ = true;
                // The time rows the manager inserts are announced too: not messages.
                if (auto message = N::messageOf(note); message && note.name == N::kNotificationMessageUpdate &&
                                                       message->messageType != kMessageTypeTimestamp) {
                    // A non-string object is recorded with an empty JID, so it only matches
                    // lookups made with an empty jid.
                    announced_.emplace_back(note.object.is_string() ? note.object.get<std::string>() : "",
                                            message->message);
                }
                print(line);
            },
            this);
    }
}

DemoImClient::~DemoImClient() {
    // Unsubscribing comes first, so nothing raised during shutdown reaches an observer that
    // captures this half-destroyed object.
    base::NotificationCenter::defaultCenter().removeObserver(this);
    manager_->shutdown();
}

bool DemoImClient::runUntil(const std::function<bool()>& pred, double seconds) {
    return base::MainQueue::shared()->runUntil(pred, seconds);
}

bool DemoImClient::signIn(double seconds) {
    print("signing in through the IM manager to " + settings_.host + ":" + std::to_string(settings_.port));
    manager_->loginWithUserName(user_, password_);
    // ready is true whenever the predicate held in time, whether through kReady or through a
    // failure.
    const bool ready =
        runUntil([&] { return failed_ || manager_->appWorkState() == KX_IMManager::kReady; }, seconds);
    // Let the rest of the first sync (friends, usage upload) finish.
    runUntil([] { return false; }, 0.5);
    // For example, a failed login at second 2 makes ready true but failed_ also true, so the
    // method returns false after the extra half second.
    return ready && !failed_;
}

bool DemoImClient::waitForMessage(const std::string& jid, const std::string& text, double seconds) {
    return runUntil(
        [&] {
            // Every announcement so far is scanned, so a message announced before this call also
            // satisfies the wait.
            for (const auto& [from, announced] : announced_) {
                if (from == jid && announced == text) return true;
            }
            return false;
        },
        seconds);
}

bool DemoImClient::reply(const std::string& jid, const std::string& text, double seconds) {
    auto message = manager_->createMessageWithMsg(text, std::nullopt, jid, Message::kSingleChat, 1);
    manager_->sendMessageToUserId(message, jid);
    print("sent " + message->messageId() + " to " + jid);
    return runUntil(
        [&] {
            auto db = IMDataManager::shareInstance();
            // The store is fetched on each poll because it may be absent; a missing row reads as
            // state 0, and the wait continues until kSent or the timeout.
            return db && db->getMsgsByMsgId(message->messageId()).value("MsgState", 0) == Message::kSent;
        },
        seconds);
}

std::vector<std::string> DemoImClient::messagesFrom(const std::string& jid) const {
    std::vector<std::string> texts;
    // Goes through announced_ in arrival order, so the result is oldest first and may hold
    // repeated texts.
    for (const auto& [from, text] : announced_) {
        if (from == jid) texts.push_back(text);
    }
    return texts;
}

std::optional<std::string> DemoImClient::waitForMessageFrom(const std::string& jid, size_t heard, double seconds) {
    // heard is a zero-based index: with heard=2 the wait needs three texts from jid and returns
    // the third.
    if (!runUntil([&] { return messagesFrom(jid).size() > heard; }, seconds)) return std::nullopt;
    return messagesFrom(jid)[heard];
}

void DemoImClient::printConversation(const std::string& jid) {
    // A short run of the queue lets pending work finish before the rows are read.
    runUntil([] { return false; }, 0.3);
    auto db = IMDataManager::shareInstance();
    if (!db) return;
    print("stored rows of the conversation " + jid + " (" + db->dbPath() + "):");
    for (const auto& row : db->getMgsListBySessionId(jid)) {
        print("  " + row.dump());
    }
    // Only sessions of single-chat type 1 are listed, and only the one whose XmppId equals jid is
    // printed.
    for (const auto& session : db->getSessionListWithSingleChatType(1)) {
        if (session.value("XmppId", "") == jid) print("its row in the conversation list: " + session.dump());
    }
}

void DemoImClient::signOut() {
    manager_->quitLogin();
    // The short run lets queued logout work proceed before the store's state is reported.
    runUntil([] { return false; }, 0.3);
    print("signed out; the store is " + std::string(IMDataManager::shareInstance() ? "open" : "closed"));
}

void DemoImClient::print(const std::string& text) const {
    // Uses the same process-wide lock as DemoSession, so lines from the two accounts stay whole.
    std::lock_guard<std::mutex> lock(printMutex());
    std::cout << "[" << user_ << "] " << text << std::endl;
}
