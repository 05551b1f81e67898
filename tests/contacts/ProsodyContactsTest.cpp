// The contacts screens against a real prosody with the service's module:
// alice signed in through her IM manager, bob online through his own XMPP
// facade. A message from bob moves his conversation to the top of alice's
// list (only his row laid out again); friend requests between the two are
// sent, agreed to and refused; the verification modes decide what adding a
// friend from the user card asks; a friend is deleted from the card; the
// card's push switch keeps what the service took.
#include "ContactsTestSupport.h"

#include "contacts/card/FYViewController.h"
#include "contacts/common/LimitedTextView.h"
#include "contacts/common/UnreadBadge.h"
#include "contacts/requests/AddFriendViewController.h"
#include "contacts/requests/FriendNotifyCell.h"
#include "contacts/requests/FriendNotifyViewController.h"
#include "contacts/requests/VLValidationFriendVC.h"
#include "contacts/requests/ValidationFriendVC.h"
#include "contacts/session/MessageHelperVC.h"
#include "contacts/session/SessionCellV2.h"
#include "contacts/session/SessionView.h"
#include "contacts/settings/FriendSettingItem.h"
#include "contacts/settings/FriendVLSettingVC.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/tabs/ZarvoMainVC.h"

#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "service/ServicePaths.h"
#include "store/IMDataManager.h"
#include "xmpp/facade/XmppEventType.h"
#include "xmpp/facade/XmppImManager.h"

#include "toolkit/input/TextField.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/input/ToggleSwitch.h"


#include <QDateTime>
#include <QLabel>
#include <QPushButton>

namespace {

class ProsodyContactsTest : public contactstest::ContactsScreenTest {
protected:
    // Ownership of the live accounts passes to the base fixture. live_ keeps a raw pointer for the
    // helpers below.
    std::unique_ptr<contactstest::ImHarness> makeHarness() override {
        auto live = std::make_unique<contactstest::LiveAccounts>();
        live_ = live.get();
        return live;
    }
    // The screens run on the real clock, so every wait here is in real seconds.
    bool realClock() const override { return true; }
    void SetUp() override {
        ContactsScreenTest::SetUp();
        // If the base skipped or failed fatally, the service handler is not installed.
        if (IsSkipped() || HasFatalFailure()) return;
        // The service's profiles name the two accounts.
        service().setHandler("POST", ServicePaths::kGetUserVcardInfo, [](const RecordedRequest& r) {
            // A missing strid becomes an empty user. Any user other than bob or alice gets an
            // empty data array, with ret still true.
            const std::string user = r.formValue("strid").value_or("");
            const std::string name = user == "bob" ? "包博" : user == "alice" ? "Alice" : "";
            base::Value data = base::Value::array();
            if (!name.empty()) data.push_back(base::Value{{"username", user}, {"nickname", name}});
            return StandInResponse::json(base::Value{{"ret", true}, {"ver", "1"}, {"data", data}}.dump());
        });
        addUser("bob", "包博");
    }
    // Bob's facade, through which he sends, revokes, requests and sets his verification mode.
    XmppImManager& bob() { return *live_->peer().facade; }
    // Waits up to 20 seconds for bob's peer to receive an event of the given type, and returns
    // nothing if none arrives.
    std::optional<base::Value> bobHears(int32_t event) { return live_->peer().waitFor(event, 20); }
    SessionView* openList() {
        main_ = showMainTabs();
        auto* view = static_cast<SessionView*>(main_->tabView(0));
        // The list may rebuild when shown, so the view is returned only after that first rebuild
        // ends.
        EXPECT_TRUE(waitUntil([&] { return !view->isRebuilding(); }));
        return view;
    }
    // Finds the row by XmppId in recentContactArray, whose index equals the table row. Returns
    // null when the jid has no row.
    SessionCellV2* cellOf(SessionView* view, const std::string& jid) {
        const auto& rows = view->recentContactArray();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].value("XmppId", "") == jid) return static_cast<SessionCellV2*>(cellAt(view->tableView(), static_cast<int>(i)));
        return nullptr;
    }
    // Waits (in real time: the screens run on the real clock here) for the
    // list to rebuild until `done`.
    bool listSettles(SessionView* view, const std::function<bool()>& done) {
        // Both conditions must hold together, so a rebuild in progress never counts as settled.
        return waitUntil([&] { return !view->isRebuilding() && done(); }, 20);
    }
    bool topIsChatWith(const std::string& peer) {
        toolkit::ViewController* top = topScreen();
        // Exactly two screens are required, main and the chat, so the chat stands directly above
        // the main screen.
        return top && top->objectName() == "ImChatVC" && top->property("userId").toString().toStdString() == peer &&
               navigation_->viewControllers().size() == 2;
    }

    contactstest::LiveAccounts* live_ = nullptr;
    ZarvoMainVC* main_ = nullptr;
};

// Skips the test when live_ reports that the prosody server is unavailable.
#define SKIP_WITHOUT_PROSODY() \
    if (live_->skipped()) GTEST_SKIP() << "prosody not installed"

TEST_F(ProsodyContactsTest, AMessageFromBobMovesOnlyHisRowToTheTop) {
    SKIP_WITHOUT_PROSODY();
    for (const char* user : {"carol", "dave", "erin"}) addUser(user, user);
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    // Bob's message is two hours old, older than erin (60s), dave (300s) and carol (600s). Bob
    // starts as the last of four rows.
    addMessage(jid("bob"), "old-bob", "上周的事", now - 7200, 1, 16);
    addMessage(jid("carol"), "c1", "carol here", now - 600, 1, 16);
    addMessage(jid("dave"), "d1", "dave here", now - 300, 1, 16);
    addMessage(jid("erin"), "e1", "erin here", now - 60, 1, 16);
    SessionView* view = openList();
    ASSERT_TRUE(listSettles(view, [&] { return view->recentContactArray().size() == 4; }));
    ASSERT_EQ(view->recentContactArray().back().value("XmppId", ""), jid("bob"));
    std::map<std::string, std::pair<SessionCellV2*, uint64_t>> before;
    for (const char* user : {"carol", "dave", "erin"}) {
        SessionCellV2* cell = cellOf(view, jid(user));
        ASSERT_TRUE(cell);
        // Keeps each other row's cell pointer and layout count so the later checks can prove they
        // were neither replaced nor laid out again.
        before[user] = {cell, cell->layouts()};
    }
    const uint64_t allBefore = SessionCellV2::layoutCount();

    ASSERT_TRUE(bob().sendMessageWithInfo("晚上一起吃饭吗？", "", jid("alice"), "BOB-1", 1, "")) << live_->serverLog();
    ASSERT_TRUE(listSettles(view, [&] {
        return !view->recentContactArray().empty() && view->recentContactArray().front().value("XmppId", "") == jid("bob");
    })) << live_->serverLog();
    SessionCellV2* top = cellOf(view, jid("bob"));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->nameText(), "包博");
    EXPECT_EQ(top->previewText(), "晚上一起吃饭吗？");
    // Only the hour is compared with the clock. The minutes are taken from the text itself, so a
    // minute changing during the test does not fail it.
    EXPECT_EQ(top->timeText(), QDateTime::currentDateTime().toString("HH:mm").left(2) + top->timeText().mid(2));
    EXPECT_TRUE(top->timeText().contains(':'));
    EXPECT_TRUE(waitUntil([&] { return top->badgeText() == "1"; }));
    // The other rows kept their cells and were not laid out again.
    for (const auto& [user, seen] : before) {
        EXPECT_EQ(cellOf(view, jid(user)), seen.first) << user;
        EXPECT_EQ(seen.first->layouts(), seen.second) << user;
    }
    // At most four layouts across all session cells since bob's message.
    EXPECT_LE(SessionCellV2::layoutCount() - allBefore, 4u);

    // The unread list has bob; marking his conversation read sends the
    // receipt and takes him off.
    navigation_->pushViewController(new MessageHelperVC, false);
    driver.settle();
    auto* unread = qobject_cast<MessageHelperVC*>(topScreen());
    ASSERT_TRUE(unread);
    ASSERT_EQ(unread->recentContactArray().size(), 1u);
    auto* row = static_cast<SessionCellV2*>(cellAt(unread->tableView(), 0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->previewText(), "晚上一起吃饭吗？");
    // Opens the right-side swipe buttons without animation so the first one can be tapped.
    row->showButtons(SwipeTableCell::kRightShown, false);
    EXPECT_EQ(row->rightButton(0)->text(), "标为已读");
    ASSERT_TRUE(driver.tap(row->rightButton(0)));
    ASSERT_TRUE(waitUntil([&] { return unread->recentContactArray().empty(); }, 20));
    // Marking read must send bob a read-state event and set alice's unread count for him to zero.
    EXPECT_TRUE(bobHears(XmppEventReadState)) << live_->serverLog();
    EXPECT_EQ(im().getNotReadMsgCountByJid(jid("bob")), 0);
}

TEST_F(ProsodyContactsTest, AMessageBobWithdrawsLeavesHisRowsPreview) {
    SKIP_WITHOUT_PROSODY();
    SessionView* view = openList();
    ASSERT_TRUE(bob().sendMessageWithInfo("刚才那句发错了", "", jid("alice"), "BOB-W", 1, "")) << live_->serverLog();
    ASSERT_TRUE(listSettles(view, [&] {
        SessionCellV2* row = cellOf(view, jid("bob"));
        return row && row->previewText() == "刚才那句发错了";
    })) << live_->serverLog();

    // While alice stays on the list, the row tells of the withdrawal rather
    // than showing the withdrawn text.
    const std::string notice = base::Value{{"fromId", jid("bob")}, {"messageId", "BOB-W"}, {"message", "刚才那句发错了"}}.dump();
    ASSERT_TRUE(bob().revokeMessageId("BOB-W", notice, jid("alice"))) << live_->serverLog();
    EXPECT_TRUE(listSettles(view, [&] {
        SessionCellV2* row = cellOf(view, jid("bob"));
        return row && row->previewText() == "[撤回消息]";
    })) << cellOf(view, jid("bob"))->previewText().toStdString();
}

TEST_F(ProsodyContactsTest, BobsRequestIsAgreedToAndTheChatOpens) {
    SKIP_WITHOUT_PROSODY();
    SessionView* view = openList();
    bob().validationFriendWihtXmppId(jid("alice"), "我是包博，市场部的");
    // A friend request shows up as a "FriendNotify" row in the session list.
    ASSERT_TRUE(listSettles(view, [&] { return cellOf(view, "FriendNotify") != nullptr; })) << live_->serverLog();
    SessionCellV2* notify = cellOf(view, "FriendNotify");
    EXPECT_EQ(notify->nameText(), "新朋友");
    EXPECT_EQ(notify->previewText(), "包博请求加为好友。");
    ASSERT_TRUE(driver.tap(notify));
    // The condition is never true, so this only waits half a second of real time for the push.
    waitUntil([] { return false; }, 0.5);
    auto* requests = qobject_cast<FriendNotifyViewController*>(topScreen());
    ASSERT_TRUE(requests);
    ASSERT_EQ(requests->dataSource().size(), 1u);
    auto* cell = static_cast<FriendNotifyCell*>(cellAt(requests->tableView(), 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel()->text(), "包博");
    EXPECT_EQ(cell->openationButton()->text(), "同意");
    // Agreeing must both open the chat and answer bob with a friend-presence event whose result is
    // "success".
    ASSERT_TRUE(driver.tap(cell->openationButton()));
    // The service answers both: the chat with bob opens above the main screen.
    ASSERT_TRUE(waitUntil([&] { return topIsChatWith(jid("bob")); }, 20)) << live_->serverLog();
    EXPECT_EQ(main_->tabBar()->selectedIndex(), 0u);
    const auto answer = bobHears(XmppEventFriendPresence);
    ASSERT_TRUE(answer) << live_->serverLog();
    EXPECT_EQ(answer->value("result", ""), "success");
    // The stored notify's State becomes 1 after agreement.
    EXPECT_EQ(store().getLastFriendNotify().value("State", -1), 1);
    // Both are friends now, as the service lists them.
    EXPECT_TRUE(waitUntil([&] { return store().selectFriendInfoWithXmppId(jid("bob")).is_object(); }, 20));
    const auto friends = im().getFriendsJsonWithVersion(0);
    ASSERT_TRUE(friends);
    // The friends JSON from the service must contain bob's quoted name.
    EXPECT_NE(friends->find("\"bob\""), std::string::npos);
}

TEST_F(ProsodyContactsTest, ARefusedRequestGoesBackToTheRootAtOnce) {
    SKIP_WITHOUT_PROSODY();
    showMainTabs();
    bob().validationFriendWihtXmppId(jid("alice"), "加个好友");
    ASSERT_TRUE(waitUntil([&] { return store().getLastFriendNotify().is_object(); }, 20)) << live_->serverLog();
    auto* request = new AddFriendViewController;
    request->setUserInfoDic(store().getLastFriendNotify());
    navigation_->pushViewController(request, false);
    driver.settle();
    EXPECT_TRUE(driver.findByText("加个好友"));
    // Refusing returns straight to the root screen, answers bob with "refused" and sets the
    // notify's State to 2.
    ASSERT_TRUE(driver.tap("refuseButton"));
    waitUntil([] { return false; }, 0.5);
    EXPECT_EQ(navigation_->viewControllers().size(), 1);
    const auto answer = bobHears(XmppEventFriendPresence);
    ASSERT_TRUE(answer) << live_->serverLog();
    EXPECT_EQ(answer->value("result", ""), "refused");
    EXPECT_EQ(store().getLastFriendNotify().value("State", -1), 2);
}

TEST_F(ProsodyContactsTest, TheVerificationModeDecidesWhatAddingAFriendAsks) {
    SKIP_WITHOUT_PROSODY();
    showMainTabs();
    auto openCard = [&] {
        auto* card = new FYViewController;
        card->setUserId(jid("bob"));
        card->setIsAddFriend(true);
        // Each card replaces everything above the root, so earlier forms and chats do not pile up
        // between modes.
        popToRootVCThenPush(navigation_, card, false);
        driver.settle();
        return card;
    };
    // Refusing everybody.
    ASSERT_TRUE(bob().setVerifyFreindMode(0, "", ""));
    FYViewController* card = openCard();
    ASSERT_TRUE(driver.tap("addFriendBtn"));
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->message, "对方拒绝添加好友。");
    driver.pressAlertButton("确定");

    // A question: a wrong answer fails, the right one makes friends.
    ASSERT_TRUE(bob().setVerifyFreindMode(2, "我们在哪个城市上班？", "上海"));
    card = openCard();
    ASSERT_TRUE(driver.tap("addFriendBtn"));
    waitUntil([] { return false; }, 0.5);
    auto* form = qobject_cast<VLValidationFriendVC*>(topScreen());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->questionLabel()->text(), "问题:我们在哪个城市上班？");
    // The form's dictionary must not hold the answer, so checking it is left to the service.
    EXPECT_FALSE(form->validDic().contains("answer"));  // the answer stays with the service
    ASSERT_TRUE(driver.type(form->answerTextField(), "北京"));
    ASSERT_TRUE(driver.tap("sendItem"));
    ASSERT_TRUE(waitUntil([&] { return driver.lastAlert() && driver.lastAlert()->message == "添加好友失败！"; }, 20))
        << live_->serverLog();
    driver.pressAlertButton("确定");
    EXPECT_EQ(topScreen(), form);  // the form stays for another answer
    // The field is cleared first so that it holds only the second answer.
    form->answerTextField()->setText(QString());
    ASSERT_TRUE(driver.type(form->answerTextField(), "上海"));
    ASSERT_TRUE(driver.tap("sendItem"));
    ASSERT_TRUE(waitUntil([&] { return topIsChatWith(jid("bob")); }, 20)) << live_->serverLog();

    // Friends now; apart again for the next modes.
    ASSERT_TRUE(waitUntil([&] { return store().selectFriendInfoWithXmppId(jid("bob")).is_object(); }, 20));
    // The friendship is removed so that the next mode starts from strangers again.
    ASSERT_TRUE(im().deleteFriendWithXmppId(jid("bob"), 2));

    // Accepting everybody: the chat opens straight away.
    ASSERT_TRUE(bob().setVerifyFreindMode(3, "", ""));
    openCard();
    ASSERT_TRUE(driver.tap("addFriendBtn"));
    ASSERT_TRUE(waitUntil([&] { return topIsChatWith(jid("bob")); }, 20)) << live_->serverLog();

    ASSERT_TRUE(waitUntil([&] { return store().selectFriendInfoWithXmppId(jid("bob")).is_object(); }, 20));
    ASSERT_TRUE(im().deleteFriendWithXmppId(jid("bob"), 2));

    // A reason for a user who confirms each request reaches him.
    ASSERT_TRUE(bob().setVerifyFreindMode(1, "", ""));
    openCard();
    ASSERT_TRUE(driver.tap("addFriendBtn"));
    waitUntil([] { return false; }, 0.5);
    auto* reason = qobject_cast<ValidationFriendVC*>(topScreen());
    ASSERT_TRUE(reason);
    // The reason form starts with a prefilled text, which is sent unchanged and must reach bob as
    // the request body.
    EXPECT_EQ(reason->validationTextView()->text(), "我是");
    ASSERT_TRUE(driver.tap("sendItem"));
    waitUntil([] { return false; }, 0.5);
    EXPECT_EQ(navigation_->viewControllers().size(), 1);
    const auto request = bobHears(XmppEventFriendValidation);
    ASSERT_TRUE(request) << live_->serverLog();
    EXPECT_EQ(request->value("body", ""), "我是");
}

TEST_F(ProsodyContactsTest, HerOwnQuestionIsWhatOthersAreAsked) {
    SKIP_WITHOUT_PROSODY();
    // The question editor hands the question and answer to its delegate,
    // which sets the mode on the service.
    struct Settings : FriendVLSettingVCDelegate {
        KX_IMManager* im = nullptr;
        bool set = false;
        void setQuestionAnswer(const std::string& question, const std::string& answer) override {
            // The delegate turns the editor's result into mode 2 on alice's own account and
            // records whether the service accepted it.
            set = im->setVerifyFreindMode(2, question, answer);
        }
    } settings;
    settings.im = &im();
    auto item = std::make_shared<FriendSettingItem>();
    item->isVerifyMode = true;
    item->mode = 2;
    auto* editor = new FriendVLSettingVC;
    editor->setDelegate(&settings);
    editor->setSettingItem(item);
    // A root screen comes first so that the editor returning leaves exactly one screen.
    showInNavigation(new ZarvoViewController);
    navigation_->pushViewController(editor, false);
    driver.settle();
    ASSERT_TRUE(driver.type(editor->questionTextField(), "我的工号是多少？"));
    ASSERT_TRUE(driver.type(editor->answerTextField(), "A1024"));
    ASSERT_TRUE(driver.tap("doneItem"));
    waitUntil([] { return false; }, 0.5);
    EXPECT_TRUE(settings.set);
    EXPECT_EQ(navigation_->viewControllers().size(), 1);
    // Bob reads alice's mode, which shows the question reached the service and not only the local
    // screen.
    const auto mode = bob().getVerifyFreindModeWithXmppId(jid("alice"));
    ASSERT_TRUE(mode) << live_->serverLog();
    EXPECT_EQ(mode->value("mode", -1), 2);
    EXPECT_EQ(mode->value("question", ""), "我的工号是多少？");
}

// What the privacy screen asks when it opens: her own mode and limit, asked
// of her own account.
TEST_F(ProsodyContactsTest, SheReadsBackHerOwnVerificationModeAndMessageLimit) {
    SKIP_WITHOUT_PROSODY();
    // Alice sets mode 3 and limit 1 herself, then reads both back from her own account.
    ASSERT_TRUE(im().setVerifyFreindMode(3, "", ""));
    ASSERT_TRUE(im().setReceiveMsgLimitWithMode(1));
    const auto mode = im().getVerifyFreindModeWithXmppId(jid("alice"));
    ASSERT_TRUE(mode) << live_->serverLog();
    EXPECT_EQ(mode->value("mode", -1), 3);
    EXPECT_EQ(im().getReceiveMsgLimitWithXmppId(jid("alice")), std::optional<int32_t>(1));
}

TEST_F(ProsodyContactsTest, AFriendIsDeletedFromBothListsFromTheCard) {
    SKIP_WITHOUT_PROSODY();
    // Bob accepts everybody, so alice's friend presence alone makes them friends.
    ASSERT_TRUE(bob().setVerifyFreindMode(3, "", ""));
    showMainTabs();
    im().addFriendPresenceWithXmppId(jid("bob"), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return store().selectFriendInfoWithXmppId(jid("bob")).is_object(); }, 20))
        << live_->serverLog();
    auto* card = new FYViewController;
    card->setUserId(jid("bob"));
    navigation_->pushViewController(card, false);
    driver.settle();
    ASSERT_TRUE(card->isFriend());
    // A friend's card has a 170-point footer, which holds the delete button.
    EXPECT_EQ(card->footerView()->height(), 170);
    ASSERT_TRUE(driver.tap("deleteFriendBtn"));
    // Deleting takes two alerts: the choice to delete, then the confirmation.
    ASSERT_TRUE(driver.pressAlertButton("删除好友"));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    ASSERT_TRUE(waitUntil([&] { return navigation_->viewControllers().size() == 1; }, 20)) << live_->serverLog();
    EXPECT_FALSE(store().selectFriendInfoWithXmppId(jid("bob")).is_object());
    // Bob's own friend list from the service must be exactly "[]", not only alice's store.
    EXPECT_EQ(bob().getFriendsJsonWithVersion(0), std::optional<std::string>("[]"));
}

TEST_F(ProsodyContactsTest, TheCardsPushSwitchKeepsWhatTheServiceTookAndReadsItBack) {
    SKIP_WITHOUT_PROSODY();
    showMainTabs();
    auto openPushSwitch = [&] {
        auto* card = new FYViewController;
        card->setUserId(jid("bob"));
        navigation_->pushViewController(card, false);
        driver.settle();
        // Scrolling down 400 points brings the push switch's row into view so it can be found.
        card->tableView()->setContentOffset(QPointF(0, 400));
        driver.settle();
        return driver.find<toolkit::ToggleSwitch>("pushSwitch");
    };
    auto* push = openPushSwitch();
    ASSERT_TRUE(push);
    EXPECT_FALSE(push->isOn());
    ASSERT_TRUE(driver.tap(push));
    driver.settle();
    EXPECT_TRUE(push->isOn()) << live_->serverLog();
    // The tap must reach the service, so the xmpp layer reports bob's push state as on.
    EXPECT_TRUE(im().xmpp()->singlePushVoiceState(jid("bob")));
    // The card drawn again (as a late answer to its first read draws it)
    // shows what the user changed.
    auto* shown = qobject_cast<FYViewController*>(navigation_->topViewController());
    ASSERT_TRUE(shown);
    // Reloading redraws the card as a late answer to its first read would. The switch must still
    // show the user's change.
    shown->tableView()->reloadData();
    driver.settle();
    push = driver.find<toolkit::ToggleSwitch>("pushSwitch");
    ASSERT_TRUE(push);
    EXPECT_TRUE(push->isOn());

    // A card opened again asks the service and shows the switch on.
    navigation_->popViewControllerAnimated(false);
    driver.settle();
    push = openPushSwitch();
    ASSERT_TRUE(push);
    // A newly opened card asks the service, so the switch is looked up again until the answer
    // turns it on.
    ASSERT_TRUE(waitUntil([&] {
        push = driver.find<toolkit::ToggleSwitch>("pushSwitch");
        return push && push->isOn();
    }, 20));
    ASSERT_TRUE(driver.tap(push));
    driver.settle();
    EXPECT_FALSE(push->isOn());
    EXPECT_FALSE(im().xmpp()->singlePushVoiceState(jid("bob")));
}

}  // namespace
