// Live location and location messages between two real accounts through
// prosody with the service's module: alice here with the shared IM manager
// and the real screens, bob in a process of his own (zarvo-location-peer)
// with his, each moved by an NMEA log of its own.
#include "chat/location/LocationTestSupport.h"
#include "chat/location/PeerProcess.h"

#include "chat/location/geo/CoordinateConverter.h"
#include "chat/location/geo/CoordinateRegion.h"
#include "chat/location/map/MapView.h"
#include "chat/location/screens/MyAnnotation.h"
#include "chat/location/screens/ShareLocationViewController.h"
#include "chat/location/screens/UserLocationViewController.h"

#include "app/navigation/ZarvoViewController.h"
#include "im/file/FileMessageManager.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "input/bar/ZarvoMsgBaseVCDelegate.h"
#include "service/ServicePaths.h"
#include "service/StandInFileStore.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "support/ProsodyServer.h"
#include "xmpp/engine/XmppStack.h"
#include "xmpp/facade/XmppImManager.h"

#include "toolkit/lists/TableView.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

using locationtest::PeerProcess;
namespace N = ImNotifications;

// The chat under the picker, doing what the chat does with a location:
// the message made and its snapshot uploaded, which sends it.
class LocationChatHost : public ZarvoViewController, public ZarvoMsgBaseVCDelegate {
public:
    // Takes the picture stored in the user cache under kScreenshotKey and creates the message to
    // bob through the IM manager. It then hands the bytes to the file manager as a jpg upload for
    // that message.
    void sendMessage(const std::string& text, const std::string& info, int32_t type) override {
        const base::Value png =
            ZarvoUserCacheManager::shareInstance().appObjectForKey(UserLocationViewController::kScreenshotKey);
        sent = KX_IMManager::sharedInstance()->createMessageWithMsg(text, info, "bob@localhost", Message::kSingleChat, type);
        const auto& bytes = png.get_binary();
        FileMessageManager::shareInstance()->updateLoadFile(std::string(bytes.begin(), bytes.end()), sent, type, "jpg",
                                                            "bob@localhost");
    }
    // Stays null until sendMessage runs; the picker test polls it and compares its id with what
    // bob receives.
    MessagePtr sent;
};

class LiveLocationProsodyTest : public locationtest::LocationScreenTest {
protected:
    void SetUp() override {
        LocationScreenTest::SetUp();
        // The skip happens before anything starts, so TearDown finds prosody_ null and skips the
        // logout.
        if (!ProsodyServer::isAvailable()) GTEST_SKIP() << "prosody not installed";
        ProsodyServer::Options options;
        // The service's prosody module is loaded from the source tree, with a remote key for each
        // of the two accounts.
        options.extraModules = {"zarvo_service"};
        options.pluginPaths = {ZARVO_SOURCE_DIR "/tools/service/prosody"};
        options.extraGlobalConfig = "zarvo_remote_keys = { alice = \"K-alice\", bob = \"K-bob\" }\n";
        prosody_ = std::make_unique<ProsodyServer>(options);
        ASSERT_TRUE(prosody_->addUser("alice", "pa-ss")) << prosody_->error();
        ASSERT_TRUE(prosody_->addUser("bob", "pb-ss")) << prosody_->error();
        ASSERT_TRUE(prosody_->start()) << prosody_->error() << prosody_->logTail();
        // Serves and keeps files under the file root, so snapshots uploaded by one side can be
        // fetched by the other.
        files_ = std::make_unique<StandInFileStore>(service_, ServicePaths::kFileRoot);
        files_->install();
        // The navigation the client reads: this prosody's address, port and domain, and the
        // service's API and file roots.
        const base::Value navigation = {
            {"version", 2},
            {"baseaddess",
             {{"xmpp", "127.0.0.1"}, {"domain", prosody_->domain()}, {"apiurl", service_.url(ServicePaths::kApiRoot)},
              {"fileurl", service_.url(ServicePaths::kFileRoot)}, {"xmppmport", std::to_string(prosody_->port())},
              {"pubkey", "pub_key_chat_release"}}}};
        service_.setResponse("GET", "/nav", StandInResponse::json(navigation.dump()));
        // The config is fetched and applied before login, and the IM manager reloads it. The
        // stream then trusts prosody's own CA.
        ASSERT_TRUE(KX_NavConfigManager::sharedInstance().updateNavigationConfigWithCheck(true));
        KX_IMManager::sharedInstance()->updateNavigationConfig();
        XmppImManager::sharedInstance()->xmppStack()->innerStream()->setTrustedCAFile(prosody_->caFile());
        // Collects each end-of-share notification's object in order. The first test expects bob's
        // jid when he leaves and the share id when alice ends the share.
        base::NotificationCenter::defaultCenter().addObserver(
            N::kEndShareLocation, [this](const base::Notification& note) { ends.push_back(note.object); }, this);

        auto manager = KX_IMManager::sharedInstance();
        manager->loginWithUserName("alice", "pa-ss");
        // Login runs over the real stream, so the wait pumps events for up to 30 seconds and
        // prints prosody's log on timeout.
        ASSERT_TRUE(pumpUntil([&] { return manager->appWorkState() == KX_IMManager::kReady; }, 30))
            << prosody_->logTail();

        // The peer gets its own home inside this test's home, so its stores stay apart from
        // alice's.
        peerHome_ = home_->path() + "/peer";
        std::filesystem::create_directories(peerHome_);
        // Bob's process gets his user, the navigation address, the CA and walk-south.nmea, with
        // his password and home passed through the environment. The test waits for its "ready"
        // line before going on.
        ASSERT_TRUE(peer_.start(ZARVO_LOCATION_PEER,
                                {"--user", "bob", "--nav", service_.url("/nav"), "--ca", prosody_->caFile(), "--nmea",
                                 locationtest::nmeaLog("walk-south.nmea")},
                                {{"ZARVO_HOME", peerHome_}, {"ZARVO_PEER_PASSWORD", "pb-ss"}, {"QT_QPA_PLATFORM", "offscreen"}}));
        ASSERT_FALSE(peer_.waitFor("ready", 30, pump()).empty()) << lines();
    }
    // The peer stops first, while the server still runs. Prosody is reset last, after alice's
    // logout and the fixture's teardown.
    void TearDown() override {
        peer_.stop();
        base::NotificationCenter::defaultCenter().removeObserver(this);
        if (prosody_) {
            KX_IMManager::sharedInstance()->quitLogin();
            driver.advance(1);
        }
        files_.reset();
        LocationScreenTest::TearDown();
        prosody_.reset();
    }
    // The test's events and clock, about as fast as time goes.
    std::function<void()> pump() {
        // Advances the screen driver's clock by 0.05 s and lets Qt run 40 ms of real events, so
        // timers and the network both move.
        return [] {
            qttest::ScreenDriver::advance(0.05);
            QTest::qWait(40);
        };
    }
    // Checks done and pumps between checks. It returns false once more than the given seconds have
    // passed.
    bool pumpUntil(const std::function<bool()>& done, double seconds) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > seconds * 1000) return false;
            pump()();
        }
        return true;
    }
    // Joins bob's output so far, for failure messages.
    std::string lines() const {
        std::string text;
        for (const auto& line : peer_.lines()) text += line + "\n";
        return text;
    }
    // "marker <jid> <lat> <lon>" of the peer's screen.
    static LocationCoordinate2D markerAt(const std::string& line) {
        // Skips the word and the jid. Fields that fail to parse leave c as it was constructed.
        std::istringstream in(line);
        std::string word, jid;
        LocationCoordinate2D c;
        in >> word >> jid >> c.latitude >> c.longitude;
        return c;
    }

    std::unique_ptr<ProsodyServer> prosody_;
    std::unique_ptr<StandInFileStore> files_;
    std::string peerHome_;
    PeerProcess peer_;
    // Holds the kEndShareLocation objects in the order they were posted.
    std::vector<base::Value> ends;
};

TEST_F(LiveLocationProsodyTest, StartJoinPositionsBothWaysQuitAndEnd) {
    auto manager = KX_IMManager::sharedInstance();
    // Alice starts a share with bob from a share screen presented over a plain chat controller.
    // The screen's id names the share on both sides.
    toolkit::Window* window = makeWindow();
    auto* chat = new ZarvoViewController;
    window->setRootViewController(chat);
    auto* share = new ShareLocationViewController;
    share->setUserId("bob@localhost");
    share->setKeeper(chat);
    chat->presentViewController(share, false);
    driver.settle();
    const std::string shareId = share->shareLocationId();

    // Bob's client hears of the share (his chat's bar would offer to join).
    const std::string invited = peer_.waitFor("invited ", 20, pump());
    ASSERT_EQ(invited, "invited " + shareId + " alice@localhost") << lines();
    peer_.send("join " + shareId + " alice@localhost");
    // Bob's join reaches alice's manager when the share's user list becomes bob alone.
    ASSERT_TRUE(pumpUntil([&] {
        return manager->getShareLocationUsersByShareLocationId(shareId) == std::vector<std::string>{"bob@localhost"};
    }, 20)) << lines();

    // Positions both ways, each marker from its own account's log.
    std::set<std::pair<double, double>> bobSeen;
    // Bob's marker moves as his log plays. Two distinct positions show that updates keep arriving,
    // not just one fix.
    ASSERT_TRUE(pumpUntil([&] {
        if (auto bob = share->annotationForUserId("bob@localhost"))
            bobSeen.insert({bob->coordinate().latitude, bob->coordinate().longitude});
        return bobSeen.size() >= 2;
    }, 40)) << lines();
    // Each of bob's positions must lie within 400 of the point the test expects for his log.
    for (const auto& [lat, lon] : bobSeen) EXPECT_LT(CoordinateRegion::distance({lat, lon}, {39.9182, 116.4006}), 400);
    std::set<std::string> aliceSeen;
    // Alice's positions are read from bob's output: two distinct lines, each within 400 of the
    // point expected for her.
    while (aliceSeen.size() < 2) {
        const std::string line = peer_.waitFor("marker alice@localhost", 30, pump());
        ASSERT_FALSE(line.empty()) << lines();
        aliceSeen.insert(line);
        EXPECT_LT(CoordinateRegion::distance(markerAt(line), {39.915, 116.404}), 400);
    }
    // Bob also draws his own marker, and alice's screen has hers.
    ASSERT_FALSE(peer_.waitFor("marker bob@localhost", 10, pump()).empty()) << lines();
    ASSERT_TRUE(share->annotationForUserId(ownJid()));
    qttest::ScreenDriver::savePng(window, "location_live_alice");
    // Bob's process saves his screen and replies "saved" when it is written.
    const std::string bobPng = std::string(ZARVO_BINARY_DIR) + "/screens/location_live_bob.png";
    peer_.send("png " + bobPng);
    ASSERT_FALSE(peer_.waitFor("saved", 10, pump()).empty()) << lines();

    // Bob leaves: his marker goes, and with him the last member the share ends.
    peer_.send("close");
    // Bob's close removes his marker. The manager then no longer knows the share, one end event
    // carries bob's jid, and alice is the only participant left.
    ASSERT_TRUE(pumpUntil([&] { return !share->annotationForUserId("bob@localhost"); }, 20)) << lines();
    EXPECT_EQ(manager->getShareLocationUsersByShareLocationId(shareId), std::nullopt);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], "bob@localhost");
    EXPECT_EQ(share->participants(), std::vector<std::string>{ownJid()});

    // Alice alone closes: her screen tells the chat the share ended.
    share->closeBtnHandle();
    driver.advance(1);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1], shareId);
    // A logout forgets the share.
    manager->quitLogin();
    driver.advance(0.5);
    EXPECT_EQ(manager->getShareLocationFromIdByShareLocationId(shareId), std::nullopt);
}

TEST_F(LiveLocationProsodyTest, APickedPlaceArrivesWithItsSnapshotAndOpensWhereItIs) {
    toolkit::Window* window = makeWindow();
    // The host both presents the picker and is its delegate, so the picker's send reaches
    // sendMessage above.
    auto* chat = new LocationChatHost;
    window->setRootViewController(chat);
    auto* picker = new UserLocationViewController;
    picker->setDelegate(chat);
    chat->presentViewController(picker, false);
    // Waits until the picker has listed places; at least three are needed to pick the third.
    ASSERT_TRUE(pumpUntil([&] { return picker->status() == UserLocationViewController::kListed; }, 20));
    ASSERT_GE(picker->dataSource().size(), 3u);
    // Selects row 2 of section 0 and keeps a copy of that place to compare with what bob gets.
    picker->didSelectRowAtIndexPath(*picker->mainTableView(), {0, 2});
    const MapPOI place = picker->dataSource()[2];
    picker->sendBtnHandle();
    ASSERT_TRUE(pumpUntil([&] { return chat->sent != nullptr; }, 20));

    // Bob's client gets it once the snapshot is on the file server.
    const std::string arrived = peer_.waitFor("location ", 30, pump());
    ASSERT_FALSE(arrived.empty()) << lines();
    std::istringstream in(arrived);
    std::string word, id;
    in >> word >> id;
    std::string json;
    // std::ws skips the space before the JSON, so getline reads the payload whole.
    std::getline(in >> std::ws, json);
    base::Value info = PayloadJson::parseObject(json);
    // The payload must carry alice's message id, the picked place's name and a file address for
    // the snapshot.
    EXPECT_EQ(id, chat->sent->messageId());
    EXPECT_EQ(info["name"], place.name);
    EXPECT_FALSE(PayloadJson::text(info, "fileUrl").empty());

    // Bob opens the message. His client reports the fetched snapshot first, then the viewer line
    // with its pin and the place's name.
    peer_.send("show-location " + id);
    const std::string snapshot = peer_.waitFor("snapshot " + id, 20, pump());
    ASSERT_FALSE(snapshot.empty()) << lines();
    const std::string viewer = peer_.waitFor("viewer ", 20, pump());
    ASSERT_FALSE(viewer.empty()) << lines();
    std::istringstream seen(viewer);
    LocationCoordinate2D pinned;
    seen >> word >> pinned.latitude >> pinned.longitude;
    // The viewer's pin must be within 0.5 of the picked place's location.
    EXPECT_LT(CoordinateRegion::distance(pinned, place.location), 0.5);
    EXPECT_NE(viewer.find(place.name), std::string::npos);
    const std::string bobPng = std::string(ZARVO_BINARY_DIR) + "/screens/location_received_viewer.png";
    peer_.send("png " + bobPng);
    ASSERT_FALSE(peer_.waitFor("saved", 10, pump()).empty()) << lines();
}

}  // namespace
