#pragma once
// What the contacts screens' tests share: a screen test (virtual clock for
// the screens, windows, alerts) with an IM manager of its own signed in as
// alice without a server (the stand-in plays the HTTP side), installed as
// the manager the contacts screens talk to; and helpers that put users,
// groups and conversations into the store as the IM manager would.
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

// The IM manager's signed-in fixture, driven from another test.
class SignedInManager : public ImSignedInFixture {
public:
    void TestBody() override {}
    void start() { SetUp(); }
    void useGraphics(std::shared_ptr<ImGraphics> graphics) { deps_.graphics = std::move(graphics); }
    void setClock(double time) { virtualClock_->set(time); }
    void finish() { TearDown(); }
    std::shared_ptr<KX_IMManager>& manager() { return manager_; }
    StandInService& service() { return service_; }
    IMDataManager& store() { return db(); }
    const std::string& domain() const { return domain_; }
    void settleQueues() { settle(); }
    double now() const { return ImSignedInFixture::now(); }
    const std::string& home() const { return home_.path(); }
};

class ContactsScreenTest : public qttest::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    KX_IMManager& im() { return *signedIn_.manager(); }
    IMDataManager& store() { return signedIn_.store(); }
    StandInService& service() { return signedIn_.service(); }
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
                          int64_t date);

    // Runs the main queue and the screens' clock until `done` (real time).
    bool waitUntil(const std::function<bool()>& done, double seconds = 10);
    // The cell of a visible row (section 0 unless given).
    toolkit::TableViewCell* cellAt(toolkit::TableView* table, int row, int section = 0);
    // The top screen of the window's navigation.
    toolkit::ViewController* topScreen() const;

    SignedInManager signedIn_;
    toolkit::Window* window_ = nullptr;
    ZarvoNavController* navigation_ = nullptr;
};

// The time of today at hh:mm (the screens' clock's day). The tests' "now"
// (both clocks) is 23:00 of the local day of their start time.
int64_t todayAt(int hour, int minute);

}  // namespace contactstest
