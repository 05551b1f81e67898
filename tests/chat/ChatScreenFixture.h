#pragma once
// The one-to-one chat screen against the real system: prosody with the
// service's module on loopback ("alice" signed in through the process's IM
// manager, "bob" on an XMPP facade of his own), the stand-in for the
// service's HTTP side with per-user data, the user's real store, and the
// screen pushed on a navigation controller in a window. The location screens
// the chat opens find the stand-in's geocoder and a replayed NMEA walk
// through their settings (tiles: the map's own grid). The IM manager runs
// on the real clock; the screens on the test's virtual clock.
#include "qtsupport/ScreenTest.h"
#include "service/MapEndpoints.h"
#include "service/ServiceAccounts.h"
#include "service/StandInFileStore.h"
#include "service/StandInService.h"
#include "support/ProsodyServer.h"
#include "support/TempHome.h"

#include "im/model/Message.h"
#include "xmpp/facade/XmppImManager.h"

#include "base/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ImChatVC;
class KX_IMManager;
class ZarvoNavController;

class QImage;

namespace chattest {

// Bob: a second account online through an XMPP facade of his own, keeping
// every event his facade raises.
class ChatPeer {
public:
    ChatPeer(const ProsodyServer& server, const std::string& user, const std::string& password);
    ~ChatPeer();

    std::shared_ptr<XmppImManager> facade = XmppImManager::create();
    std::string jid;
    // The first payload of that event not taken yet, taken out; waits on
    // the main queue (the screens settle meanwhile).
    std::optional<base::Value> waitFor(int32_t event, double seconds = 20);
    size_t count(int32_t event);

private:
    std::mutex mutex_;
    std::vector<std::pair<int32_t, base::Value>> events_;
};

// The picture as a JPEG file's bytes (what the file server hands out).
std::string jpegOf(const QImage& picture);

// Settles the screens and waits, in real time, until `done` holds.
bool waitUntil(const std::function<bool()>& done, double seconds = 20);

class ChatScreenTest : public qttest::ScreenTest {
protected:
    static constexpr const char* kAlice = "alice@localhost";
    static constexpr const char* kBob = "bob@localhost";

    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<KX_IMManager> im() const;
    ChatPeer& bob();

    // The chat with bob, pushed and shown with its newest page.
    ImChatVC* openChat();
    // Pops the chat (as the back button does).
    void leaveChat();
    // Bob writes to alice; true once the open chat (or alice's store) has it.
    bool bobSays(const std::string& text, const std::string& msgId, int type = 1, const std::string& extendInfo = {});
    // Stores a message of the conversation with bob directly (the history
    // the chat opens with).
    void storeMessage(const std::string& id, int64_t date, int direction, int state = 16, int type = 1,
                      const std::string& content = {});
    int64_t now() const;
    // The row of a message id in the open chat, or -1.
    int rowOf(const std::string& msgId) const;
    MessagePtr rowMessage(const std::string& msgId) const;

    std::unique_ptr<TempHome> home_;
    StandInService service_;
    // The location screens' geocoder (places from the stand-in's fixture).
    MapEndpoints map_{service_};
    std::unique_ptr<ServiceAccounts> accounts_;
    std::unique_ptr<StandInFileStore> files_;
    std::unique_ptr<ProsodyServer> prosody_;
    std::unique_ptr<ChatPeer> bob_;
    toolkit::Window* window_ = nullptr;
    ZarvoNavController* nav_ = nullptr;
    ImChatVC* chat_ = nullptr;
};

}  // namespace chattest
