/*
 * Sets up and tears down the contacts screens' tests around an IM harness, and fills the store the
 * way the IM manager would. SetUp runs the screen test first, picks the clock, starts the harness
 * with the application's head-image drawing, then moves a virtual clock to 23:00 and installs the
 * harness's manager into the contacts layer's singletons. TearDown undoes those installs and
 * finishes the harness last. The add helpers write straight into IMDataManager and refresh the
 * manager's unread cache, so screens built afterwards see the rows with their counts.
 */
#include "ContactsTestSupport.h"

#include "contacts/ZarvoContactsScreens.h"
#include "contacts/common/ContactsIm.h"
#include "contacts/groups/GroupNickNameHelper.h"
#include "contacts/tree/ContactTreeLoader.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/registry/ZarvoMessageManager.h"
#include "app/seams/ContactsScreens.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/imaging/QtImGraphics.h"
#include "general/markup/ChatFontSize.h"
#include "im/contacts/ZarvoContactDatasourceManager.h"
#include "im/manager/KX_IMManager.h"
#include "store/IMDataManager.h"

#include "toolkit/lists/TableView.h"
#include "toolkit/screens/Window.h"

#include "base/MainQueue.h"
#include "base/SystemClock.h"
#include "base/VirtualClock.h"

#include <QDateTime>

namespace contactstest {

void LiveAccounts::start(std::shared_ptr<ImGraphics> graphics) {
    deps_.graphics = std::move(graphics);
    SetUp();
    // No server means the test is skipped; nobody signs in.
    if (!server_) return;
    bob();  // online before alice, so his connection does not touch her work states
    ASSERT_TRUE(loginAlice()) << server_->logTail();
}

std::unique_ptr<ImHarness> ContactsScreenTest::makeHarness() { return std::make_unique<SignedInManager>(); }

void ContactsScreenTest::SetUp() {
    qttest::ScreenTest::SetUp();
    if (realClock()) base::Clock::setShared(std::make_shared<base::SystemClock>());
    harness_ = makeHarness();
    // Head images as the application draws them.
    harness_->start(std::make_shared<QtImGraphics>());
    // A skipped or failed start returns before any install; TearDown still runs and copes with a
    // harness whose manager was never installed.
    if (IsSkipped() || HasFatalFailure()) return;
    if (!realClock()) {
        // Late in the evening, local time: every time of "today" lies before now.
        const QDateTime start = QDateTime::fromSecsSinceEpoch(static_cast<int64_t>(clock->now()));
        const double evening = static_cast<double>(QDateTime(start.date(), QTime(23, 0)).toSecsSinceEpoch());
        clock->set(evening);
        harness_->setClock(evening);
    }
    // The contacts layer and its data source talk to this harness's manager. The tree,
    // group-nickname caches and font source are cleared so nothing from an earlier test carries
    // over.
    ContactsIm::setManager(harness_->manager());
    ZarvoContactDatasourceManager::getInstance().setManager(harness_->manager());
    ContactTreeLoader::reset();
    GroupNickNameHelper::clearCache();
    ChatFontSize::setSource(nullptr);
    ZarvoContactsScreens::install();
    auto& registry = ZarvoMessageManager::shareInstance();
    // Summary texts the message lists show for these message types.
    for (const auto& [type, text] : std::vector<std::pair<int32_t, const char*>>{
             {2, "[语音]"}, {3, "[图片]"}, {5, "[文件]"}, {6, "[群公告]"}, {32, "[视频]"}, {-1, "[撤回消息]"}})
        registry.setMsgShowText(std::string(text), type);
}

void ContactsScreenTest::TearDown() {
    // A navigation slide still running when the window goes would end with
    // the controller half destroyed: let it finish.
    if (navigation_) {
        // One second of animation time, then up to three seconds of real waiting for the slide to
        // end.
        driver.advance(1);
        waitUntil([&] { return !navigation_->isTransitioning(); }, 3);
    }
    qttest::ScreenTest::TearDown();
    // Uninstalled after the screens are gone, and the harness finished last so its manager
    // outlives every screen that used it.
    ContactsScreens::install(nullptr);
    ContactsIm::setManager(nullptr);
    ZarvoContactDatasourceManager::getInstance().setManager(nullptr);
    ContactTreeLoader::reset();
    ChatFontSize::setSource(nullptr);
    if (harness_) harness_->finish();
    harness_.reset();
}

ZarvoNavController* ContactsScreenTest::showInNavigation(toolkit::ViewController* root) {
    window_ = makeWindow();
    navigation_ = new ZarvoNavController(root);
    window_->setRootViewController(navigation_);
    driver.settle();
    return navigation_;
}

ZarvoMainVC* ContactsScreenTest::showMainTabs() {
    auto* main = new ZarvoMainVC;
    showInNavigation(main);
    return main;
}

void ContactsScreenTest::addUser(const std::string& user, const std::string& name, const std::string& desc) {
    store().bulkInsertUserInfos(base::Value::array({{{"U", user}, {"N", name}, {"D", desc}}}));
}

void ContactsScreenTest::addMessage(const std::string& peer, const std::string& msgId, const std::string& text,
                                    int64_t date, int msgType, int state, int direction) {
    // Direction 1 is incoming: for peer bob@localhost the message goes from bob to
    // alice@localhost. Any other direction reverses it.
    const std::string from = direction == 1 ? peer : jid("alice");
    const std::string to = direction == 1 ? jid("alice") : peer;
    store().insertMessageWihtMsgId(msgId, peer, from, to, text, 0, msgType, state, direction, date, 0);
    // The session row points at this message as its last one, with the same date.
    store().insertSessionWithSessionId(peer, peer, msgId, date, 1);
    // Refreshes the cached unread count so badges include the new row.
    im().updateNotReadCountCacheByJid(peer);
}

void ContactsScreenTest::addGroup(const std::string& groupJid, const std::string& name) {
    store().insertGroupName(groupJid, name);
}

void ContactsScreenTest::addGroupMessage(const std::string& groupJid, const std::string& nick, const std::string& msgId,
                                         const std::string& text, int64_t date, int msgType, int direction) {
    // The sender is the nick and the receiver the group; the state is 0 for incoming and 2
    // otherwise.
    store().insertMessageWihtMsgId(msgId, groupJid, nick, groupJid, text, 0, msgType, direction == 1 ? 0 : 2, direction,
                                   date, 0);
    store().insertGroupSessionWithSessionId(groupJid, groupJid, msgId, date, 2);
    im().updateNotReadCountCacheByJid(groupJid);
}

void ContactsScreenTest::addFriendRequest(const std::string& user, const std::string& name, const std::string& message,
                                          int state, int64_t date, const std::string& desc) {
    store().insertFriendNotifyWihtUserId(user, jid(user), name, desc, std::string(), std::string(),
                                         base::Value(message), 0, state, date);
}

bool ContactsScreenTest::waitUntil(const std::function<bool()>& done, double seconds) {
    // Each poll settles the screen driver before asking done, so the condition sees laid-out
    // screens.
    return NotificationLog::runUntil(
        [&] {
            driver.settle();
            return done();
        },
        seconds);
}

toolkit::TableViewCell* ContactsScreenTest::cellAt(toolkit::TableView* table, int row, int section) {
    // Settled first so the row's cell exists for the current layout. A null table gives null.
    driver.settle();
    return table ? table->cellForRowAtIndexPath({section, row}) : nullptr;
}

toolkit::ViewController* ContactsScreenTest::topScreen() const {
    // Null before showInNavigation.
    return navigation_ ? navigation_->topViewController() : nullptr;
}

int64_t todayAt(int hour, int minute) {
    // Local date of the shared clock's now; with the fixture's 23:00, todayAt(9, 30) is 09:30 of
    // that same day.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(static_cast<int64_t>(base::Clock::shared()->now()));
    return QDateTime(now.date(), QTime(hour, minute)).toSecsSinceEpoch();
}

}  // namespace contactstest
