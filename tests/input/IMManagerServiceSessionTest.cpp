/*
 * Builds a full IM manager on a temporary home, with its navigation config pointing at the local
 * service, and wraps it in an IMManagerServiceSession. It checks that the session reports the
 * manager's user, remote key, version and file root. A remote audio player then fetches a voice
 * file through that session, showing that those values reach the request and that the file lands
 * where PathManage puts it. The manager is shut down and the main queue drained before the service
 * stops.
 */
#include "input/services/IMManagerServiceSession.h"

#include "base/VirtualClock.h"
#include "im/manager/KX_IMManager.h"
#include "im/platform/HeadlessApplication.h"
#include "input/audio/FileAudioOutput.h"
#include "input/audio/ProximitySensor.h"
#include "input/voice/AmrCodec.h"
#include "input/voice/PathManage.h"
#include "input/voice/RemoteAudioPlayer.h"
#include "input/voice/RemoteAudioPlayerDelegate.h"
#include "service/ServicePaths.h"
#include "service/StandInService.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "support/SpeechSamples.h"
#include "support/TempHome.h"
#include "xmpp/facade/XmppImManager.h"
#include "InputTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A delegate that records only that playback started; the test waits on that flag.
class Started : public RemoteAudioPlayerDelegate {
public:
    void remoteAudioPlayerReady(RemoteAudioPlayer&) override {}
    void remoteAudioPlayerDidStartPlaying(RemoteAudioPlayer&) override { started = true; }
    void remoteAudioPlayerDidFinishPlaying(RemoteAudioPlayer&) override {}
    void remoteAudioPlayerErrorOccured(RemoteAudioPlayer&, int) override {}
    bool started = false;
};

// The input services talk to the service as the IM manager says: its user,
// its remote key, its version and the file root of its server list.
TEST(IMManagerServiceSessionTest, VoiceDownloadsUseTheManagersUserKeyAndFileRoot)
{
    TempHome home;
    inputtest::drainMain();
    StandInService service;
    ASSERT_TRUE(service.start());
    auto clock = std::make_shared<base::VirtualClock>();
    auto& settings = ZarvoUserCacheManager::shareInstance();
    // The navigation config is stored under its settings key before KX_NavConfigManager is built,
    // so the file URL the session reports points at the local service.
    settings.setAppObject(base::Value{{"baseaddess",
                                       {{"xmpp", "127.0.0.1"},
                                        {"domain", "localhost"},
                                        {"apiurl", service.url(ServicePaths::kApiRoot)},
                                        {"fileurl", service.url(ServicePaths::kFileRoot)},
                                        {"xmppmport", "5222"},
                                        {"pubkey", "pub_key_chat_release"}}}},
                          KX_NavConfigManager::kNavConfigKey);
    KX_NavConfigManager nav(clock, &settings);
    KX_IMManager::Dependencies deps;
    deps.xmpp = XmppImManager::create();
    deps.clock = clock;
    deps.settings = &settings;
    deps.navConfig = &nav;
    deps.application = std::make_shared<HeadlessApplication>(clock);
    deps.appVersion = "1.0.7";
    // Every other service address points at one unused path on the local service.
    for (std::string* address : {&deps.addresses.clientConfigService, &deps.addresses.clientIpService,
                                 &deps.addresses.versionService, &deps.addresses.usageCollector,
                                 &deps.addresses.devCollector, &deps.addresses.operationsService}) {
        *address = service.url("/unused");
    }
    auto manager = KX_IMManager::create(deps);
    settings.setAppObject("Alice", "kLastUserId");
    manager->setRemoteKey("k+ey=");

    auto session = std::make_shared<IMManagerServiceSession>(manager);
    // The last user id was stored as Alice, but the session returns it lower-cased.
    EXPECT_EQ(session->getLastUserName(), "alice");
    EXPECT_EQ(session->myRemotelogginKey(), "k+ey=");
    EXPECT_EQ(session->getAppVersion(), "1.0.7");
    EXPECT_EQ(session->innerFileHttpHost(), service.url(ServicePaths::kFileRoot));

    const std::string amr = *EncodeWAVEToAMR(speech::pcmBytes(speech::samples(0.2, 2)), 1, 16);
    service.setResponse("GET", "/file/voice/v1.amr", StandInResponse::bytes(amr, "audio/amr"));
    base::NotificationCenter center;
    RemoteAudioPlayer::Platform platform;
    platform.outputs = std::make_shared<FileAudioOutputFactory>(home.path() + "/played", clock);
    platform.sensor = std::make_shared<ProximitySensor>(false, &center);
    platform.session = session;
    platform.center = &center;
    auto events = std::make_shared<Started>();
    {
        RemoteAudioPlayer player(platform);
        player.setDelegate(events);
        // The relative name voice/v1.amr is requested under the file root as /file/voice/v1.amr.
        player.prepareForFileName("v1", "voice/v1.amr", true);
        ASSERT_TRUE(inputtest::runMainUntil([&] { return events->started; }));
    }
    const auto requests = service.requests("/file/voice/v1.amr");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].queryValue("u"), "alice");
    EXPECT_EQ(requests[0].queryValue("k"), "k+ey=");
    EXPECT_EQ(inputtest::readFile(PathManage::getPathByFileName("v1", "amr")), amr);

    // The manager is shut down before it is released, and the main queue is drained so anything it
    // posted runs before the service stops.
    manager->shutdown();
    manager.reset();
    inputtest::drainMain();
    service.stop();
}

}  // namespace
