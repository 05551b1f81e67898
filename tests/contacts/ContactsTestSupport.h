#pragma once
// What the contacts screens' tests share: a screen test (virtual clock for
// the screens, windows, alerts) with an IM manager of its own signed in as
// alice without a server (the stand-in plays the HTTP side), installed as
// the manager the contacts screens talk to; and helpers that put users,
// groups and conversations into the store as the IM manager would.
#include "im/ImProsodyFixture.h"
#include "im/ImSignedInFixture.h"
#include "qtsupport/ScreenTest.h"

#include "base/Value.h"

#include <functional>
#include <memory>
#include <string>

class KX_IMManager;
class ZarvoMainVC;
class ZarvoNavController;
namespace toolkit {
class Window;
class TableView;
class TableViewCell;
class ViewController;
}

namespace contactstest {

// The IM manager the screens of a test talk to, made by one of the IM
// layer's fixtures.
class ImHarness {
public:
    virtual ~ImHarness() = default;
    virtual void start(std::shared_ptr<ImGraphics> graphics) = 0;
    virtual void finish() = 0;
    virtual std::shared_ptr<KX_IMManager> manager() = 0;
    virtual StandInService& service() = 0;
    // Runs the manager's queues and the main queue until idle.
    virtual void settleQueues() = 0;
    // Moves a virtual clock of the manager (nothing on a real one).
    virtual void setClock(double time) {}
};

// Signed in as alice without a server (ImSignedInFixture).
class SignedInManager : public ImSignedInFixture, public ImHarness {
public:
    void TestBody() override {}
    void start(std::shared_ptr<ImGraphics> graphics) override {
        deps_.graphics = std::move(graphics);
        SetUp();
    }
    void finish() override { TearDown(); }
    std::shared_ptr<KX_IMManager> manager() override { return manager_; }
    StandInService& service() override { return service_; }
    void settleQueues() override { settle(); }
    void setClock(double time) override { virtualClock_->set(time); }
};

// Alice through her manager and bob through his own XMPP facade on a real
// prosody with the service's module (ImProsodyFixture); alice signs in when
// the harness starts, bob first.
class LiveAccounts : public ImProsodyFixture, public ImHarness {
public:
    void TestBody() override {}
    // More lines for the server's configuration, before start.
    void configure(const std::string& lines) { extraProsodyConfig_ = lines; }
    void start(std::shared_ptr<ImGraphics> graphics) override;
    void finish() override { TearDown(); }
    std::shared_ptr<KX_IMManager> manager() override { return manager_; }
    StandInService& service() override { return service_; }
    void settleQueues() override { settle(); }
    bool skipped() const { return !server_; }
    ProsodyPeer& peer() { return bob(); }
    std::string serverLog() const { return server_ ? server_->logTail() : std::string(); }
};

class ContactsScreenTest : public qttest::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The manager's fixture (default: signed in without a server).
    virtual std::unique_ptr<ImHarness> makeHarness();
    // Whether the process's clock stays the real one (a test with a real
    // server: its stream's timers must not run on the screens' clock).
    virtual bool realClock() const { return false; }

    KX_IMManager& im() { return *harness_->manager(); }
    IMDataManager& store() { return *IMDataManager::shareInstance(); }
    StandInService& service() { return harness_->service(); }
    std::string jid(const std::string& user) const { return user + "@localhost"; }

    // A window whose root is a navigation controller with `root` in it.
    ZarvoNavController* showInNavigation(toolkit::ViewController* root);
    // The main tabs (with the contacts screens installed) in a window.
    ZarvoMainVC* showMainTabs();

    void addUser(const std::string& user, const std::string& name, const std::string& desc = {});
    // A one-to-one message stored with its conversation row.
    void addMessage(const std::string& peer, const std::string& msgId, const std::string& text, int64_t date,
                    int msgType = 1, int state = 0, int direction = 1);
    // A group with its card name, and a message in it from `nick`.
    void addGroup(const std::string& groupJid, const std::string& name);
    void addGroupMessage(const std::string& groupJid, const std::string& nick, const std::string& msgId,
                         const std::string& text, int64_t date, int msgType = 1, int direction = 1);
    // A friend request from `user` in that state.
    void addFriendRequest(const std::string& user, const std::string& name, const std::string& message, int state,
                          int64_t date, const std::string& desc = {});

    // Runs the main queue and the screens' clock until `done` (real time).
    bool waitUntil(const std::function<bool()>& done, double seconds = 10);
    // The cell of a visible row (section 0 unless given).
    toolkit::TableViewCell* cellAt(toolkit::TableView* table, int row, int section = 0);
    // The top screen of the window's navigation.
    toolkit::ViewController* topScreen() const;

    std::unique_ptr<ImHarness> harness_;
    toolkit::Window* window_ = nullptr;
    ZarvoNavController* navigation_ = nullptr;
};

// The time of today at hh:mm (the screens' clock's day). The tests' "now"
// (both clocks) is 23:00 of the local day of their start time.
int64_t todayAt(int hour, int minute);

}  // namespace contactstest
