/*
 * Builds a KX_IMManager on fresh collaborators and tears it down again. start drains the main
 * queue, starts the test service and loads its fixtures, picks a virtual or system clock, and
 * writes the navigation addresses into the shared settings before the navigation manager is built
 * on them. It then fills deps_ and creates the manager. restartManager rebuilds the manager from
 * the same deps_. stop quits, shuts down and settles before it releases anything, and settle
 * repeatedly flushes the main queue and the manager's named serial queues so that later checks see
 * finished work.
 */
#include "ImManagerFixture.h"

#include "service/FixtureSet.h"
#include "service/ServicePaths.h"

#include "store/DataReader.h"
#include "store/Database.h"
#include "store/DatabaseOperator.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/MainQueue.h"
#include "base/SystemClock.h"

#include <filesystem>
#include <fstream>

using base::Value;

void ImManagerFixture::start(const Options& options) {
    // Runs whatever is still on the shared main queue before any of this fixture's objects exist.
    base::MainQueue::shared()->drain();
    domain_ = options.domain;
    ASSERT_TRUE(service_.start());
    std::string error;
    ASSERT_TRUE(FixtureSet::load(service_, FixtureSet::defaultFolder(), &error)) << error;

    // The virtual clock starts at a fixed value and moves only when a test advances it through
    // virtualClock_; clock_ is the pointer handed to every collaborator.
    if (options.virtualClock) {
        virtualClock_ = std::make_shared<base::VirtualClock>(1700000000.0);
        clock_ = virtualClock_;
    } else {
        clock_ = std::make_shared<base::SystemClock>();
    }
    app_ = std::make_shared<HeadlessApplication>(clock_);
    // Both sound files must exist in the resource folder; their content is never checked.
    const std::string sounds = home_.path() + "/Bundle";
    std::filesystem::create_directories(sounds);
    std::ofstream(sounds + "/in.caf") << "sound";
    std::ofstream(sounds + "/hongbao.aac") << "sound";
    app_->setResourceFolder(sounds);

    auto& settings = ZarvoUserCacheManager::shareInstance();
    // The key "baseaddess" is used as written; the port is stored as a string and both service
    // roots point at the test service.
    Value nav = {{"baseaddess",
                  {{"xmpp", options.xmppHost},
                   {"domain", options.domain},
                   {"apiurl", service_.url(ServicePaths::kApiRoot)},
                   {"fileurl", service_.url(ServicePaths::kFileRoot)},
                   {"xmppmport", std::to_string(options.xmppPort)},
                   {"pubkey", "pub_key_chat_release"}}}};
    // Stored before KX_NavConfigManager is created on the same settings, so the config is already
    // there when it is built.
    settings.setAppObject(nav, KX_NavConfigManager::kNavConfigKey);
    nav_ = std::make_unique<KX_NavConfigManager>(clock_, &settings);

    facade_ = XmppImManager::create();
    // A reference to the member deps_, so everything set here is what restartManager reuses.
    KX_IMManager::Dependencies& deps = deps_;
    deps.xmpp = facade_;
    deps.clock = clock_;
    deps.settings = &settings;
    deps.navConfig = nav_.get();
    deps.application = app_;
    deps.graphics = graphics_;
    deps.messageTypes = types_;
    deps.appVersion = "1.0.7";
    deps.addresses.clientConfigService = service_.url(ServicePaths::kClientConfigService);
    deps.addresses.clientIpService = service_.url(ServicePaths::kClientIpService);
    deps.addresses.versionService = service_.url(ServicePaths::kVersionService);
    deps.addresses.usageCollector = service_.url(ServicePaths::kUsageCollector);
    deps.addresses.devCollector = service_.url(ServicePaths::kDevCollector);
    deps.addresses.operationsService = service_.url(ServicePaths::kOperationsService);
    deps.addresses.smsTokenService = service_.url(ServicePaths::kSmsTokenService);
    deps.addresses.webCookieDomain = ".zarvo.test";
    manager_ = KX_IMManager::create(deps);
}

void ImManagerFixture::restartManager() {
    // Shutting down and settling before the reset lets queued work finish against the old manager
    // instead of racing the new one.
    manager_->shutdown();
    settle();
    manager_.reset();
    manager_ = KX_IMManager::create(deps_);
}

void ImManagerFixture::stop() {
    // manager_ is null when an ASSERT in start returned before the manager was created.
    if (manager_) {
        manager_->quitLogin();
        manager_->shutdown();
        settle();
    }
    // Closes a store that is still open even without a login, for example one opened by
    // openStoreAs.
    if (auto db = IMDataManager::shareInstance()) db->closeDataBase();
    manager_.reset();
    facade_.reset();
    base::MainQueue::shared()->drain();
    service_.stop();
}

void ImManagerFixture::openStoreAs(const std::string& user, const std::string& password) {
    manager_->saveUserInfoWithName(user, password);
    manager_->initDB();
}

void ImManagerFixture::raise(int32_t event, Value payload) {
    facade_->registry().raise(event, XmppEventPayload{std::move(payload), nullptr});
}

void ImManagerFixture::settle() {
    // Three rounds, because work finished on one queue can post more onto another queue or the
    // main queue; a sync with an empty block returns once everything queued before it has run, and
    // a queue the manager does not name is skipped.
    for (int round = 0; round < 3; ++round) {
        base::MainQueue::shared()->drain();
        for (const char* label : {KX_IMManager::kReceiveMsgQueue, KX_IMManager::kSendMsgQueue,
                                  KX_IMManager::kUpdateChatCardQueue, KX_IMManager::kLoginComplateQueue,
                                  KX_IMManager::kSendLogQueue}) {
            if (auto queue = manager_->queueNamed(label)) queue->sync([] {});
        }
    }
    base::MainQueue::shared()->drain();
}

Value ImManagerFixture::chatPayload(const std::string& fromUser, const std::string& msgId, const std::string& text,
                                    double stamp, int msgType) const {
    // An incoming one-to-one message: direction 1, the fixture's domain, and autoReply given as
    // the string "false".
    return Value{{"fromId", fromUser}, {"domain", domain_},    {"msg", text},        {"stamp", stamp},
                 {"direction", 1},     {"msgId", msgId},       {"payformType", 0},   {"msgType", msgType},
                 {"extendInfo", ""},   {"autoReply", "false"}, {"chatId", ""}};
}

Value ImManagerFixture::sessionRow(const std::string& jid) {
    Value out;
    // The read runs inside the store's transaction call; when no row matches, out stays a null
    // Value.
    db().dbInstance()->syncUsingTransaction([&](Database& database) {
        auto reader = database.executeReader(
            "Select XmppId, UserId, LastMessageId, LastUpdateTime, ChatType From IM_SessionList Where XmppId = ?;",
            Value::array({jid}));
        if (reader && reader->read()) {
            out = Value::object();
            const char* names[] = {"XmppId", "UserId", "LastMessageId", "LastUpdateTime", "ChatType"};
            for (unsigned i = 0; i < 5; ++i) out[names[i]] = reader->objectForColumnIndex(i);
        }
    });
    return out;
}
