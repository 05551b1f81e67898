#pragma once
// An IM manager of a test's own (not the process's shared one), for the
// layers above the IM manager: the stand-in service plays every address it
// knows, the clock is virtual, the application headless unless the test
// gives one, and the XMPP facade is never connected. The test's TempHome
// holds its settings. Header-only: only test programs that link the IM
// layer include it.
#include "im/manager/KX_IMManager.h"
#include "im/manager/ImSettingsKeys.h"
#include "im/platform/HeadlessApplication.h"

#include "service/ServicePaths.h"
#include "service/StandInService.h"

#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "xmpp/facade/XmppImManager.h"

#include "base/BackgroundWork.h"
#include "base/MainQueue.h"
#include "base/VirtualClock.h"

#include <memory>
#include <string>

class TestImManager {
public:
    // `deps` may carry the collaborators a test cares about; the rest are
    // filled here. `fileRoot` is the navigation's file address (default: the
    // stand-in's file root).
    explicit TestImManager(StandInService& service, KX_IMManager::Dependencies deps = {},
                           const std::string& fileRoot = {})
        : clock_(std::make_shared<base::VirtualClock>(1700000000.0))
    {
        auto& settings = ZarvoUserCacheManager::shareInstance();
        settings.setAppObject(base::Value{{"baseaddess",
                                           {{"xmpp", "127.0.0.1"},
                                            {"domain", "localhost"},
                                            {"apiurl", service.url(ServicePaths::kApiRoot)},
                                            {"fileurl", fileRoot.empty() ? service.url(ServicePaths::kFileRoot)
                                                                         : fileRoot},
                                            {"xmppmport", "5222"},
                                            {"pubkey", "pub_key_chat_release"}}}},
                              KX_NavConfigManager::kNavConfigKey);
        nav_ = std::make_unique<KX_NavConfigManager>(clock_, &settings);
        if (!deps.xmpp) deps.xmpp = XmppImManager::create();
        if (!deps.clock) deps.clock = clock_;
        if (!deps.settings) deps.settings = &settings;
        if (!deps.navConfig) deps.navConfig = nav_.get();
        if (!deps.application) deps.application = std::make_shared<HeadlessApplication>(clock_);
        if (deps.appVersion.empty()) deps.appVersion = "1.0.7";
        for (std::string* address : {&deps.addresses.clientConfigService, &deps.addresses.clientIpService,
                                     &deps.addresses.versionService, &deps.addresses.usageCollector,
                                     &deps.addresses.devCollector, &deps.addresses.operationsService,
                                     &deps.addresses.smsTokenService}) {
            *address = service.url("/unused");
        }
        manager_ = KX_IMManager::create(std::move(deps));
    }

    ~TestImManager()
    {
        manager_->shutdown();
        // A task still queued or running on one of the manager's queues holds
        // the manager, which holds the clock and the navigation kept here:
        // let them finish before those go, or the manager outlives them on a
        // worker thread (and the test's store and service, closed next).
        base::BackgroundWork::waitUntilIdle(30);
        base::MainQueue::shared()->drain();
        manager_.reset();
        base::MainQueue::shared()->drain();
        base::BackgroundWork::waitUntilIdle(30);
    }

    TestImManager(const TestImManager&) = delete;
    TestImManager& operator=(const TestImManager&) = delete;

    // The user of the last login and the key the service gave it.
    void signedInAs(const std::string& user, const std::string& remoteKey)
    {
        ZarvoUserCacheManager::shareInstance().setAppObject(user, ImSettingsKeys::kLastUserId);
        manager_->setRemoteKey(remoteKey);
    }

    const std::shared_ptr<KX_IMManager>& manager() const { return manager_; }
    KX_IMManager* operator->() const { return manager_.get(); }
    KX_NavConfigManager& nav() { return *nav_; }

private:
    std::shared_ptr<base::VirtualClock> clock_;
    std::unique_ptr<KX_NavConfigManager> nav_;
    std::shared_ptr<KX_IMManager> manager_;
};
