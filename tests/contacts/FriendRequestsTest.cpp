// Friend requests on real widgets without a server: the list's states, the
// request screen's layout per state, the wait for the service's answer under
// the overlay (another user's answer ignored, a refusal explained, no answer
// ended by a time-out), the request forms and the question settings.
#include "ContactsTestSupport.h"

#include "contacts/common/LimitedTextView.h"
#include "contacts/requests/AddFriendViewController.h"
#include "contacts/requests/FriendAnswerWait.h"
#include "contacts/requests/FriendNotifyCell.h"
#include "contacts/requests/FriendNotifyViewController.h"
#include "contacts/requests/VLValidationFriendVC.h"
#include "contacts/requests/ValidationFriendVC.h"
#include "contacts/settings/FriendSettingCell.h"
#include "contacts/settings/FriendSettingItem.h"
#include "contacts/settings/FriendVLSettingVC.h"

#include "app/navigation/ZarvoNavController.h"

#include "general/controls/ProgressHUD.h"
#include "im/manager/ImNotifications.h"
#include "store/IMDataManager.h"

#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TextField.h"
#include "toolkit/lists/TableView.h"

#include "base/NotificationCenter.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Each test starts with a root screen shown in a navigation stack, so pushed screens land above
// it. A viewControllers count of 1 then means the root alone, and 2 means the root plus one
// screen.
class FriendRequestsTest : public contactstest::ContactsScreenTest {
protected:
    void SetUp() override {
        ContactsScreenTest::SetUp();
        showInNavigation(new ZarvoViewController);
    }
    // Posts a friend-presence notification as if `from` answered alice's request, with direction 1
    // and the given result and reason. It then settles the driver so the screens have handled it
    // before the caller checks them. The notification's object and the payload's "from" are the
    // same JID, so a test can send an answer from a user other than the one being waited for.
    void answer(const std::string& from, const std::string& result, const std::string& reason = {}) {
        base::NotificationCenter::defaultCenter().post(base::Notification{
            ImNotifications::kFriendPresence, from,
            base::Value{{"from", from}, {"to", jid("alice")}, {"direction", 1}, {"result", result}, {"reason", reason}},
            nullptr});
        driver.settle();
    }
    // The wait is judged by the ProgressHUD attached to the screen: no HUD and a hidden HUD both
    // count as no overlay.
    bool overlayShown(QWidget* screen) {
        ProgressHUD* hud = ProgressHUD::HUDForView(screen);
        return hud && hud->isVisible();
    }
};

// Three requests are added with states 0, 1 and 2 at 9:00, 8:00 and 7:00. The rows are expected in
// the order added, which is also newest first, and only the pending one keeps an enabled button.
TEST_F(FriendRequestsTest, TheListShowsEachRequestWithItsOutcome) {
    addFriendRequest("fang", "方圆", "我是方圆，想加你为好友", 0, contactstest::todayAt(9, 0), "市场部 · 品牌组");
    addFriendRequest("gao", "高翔", "上次会议见过", 1, contactstest::todayAt(8, 0), "研发部");
    addFriendRequest("he", "何静", "你好", 2, contactstest::todayAt(7, 0), "客服中心");
    auto* list = new FriendNotifyViewController;
    navigation_->pushViewController(list, false);
    driver.settle();
    EXPECT_EQ(list->title(), "新朋友");
    ASSERT_EQ(list->dataSource().size(), 3u);
    // One expected row per state: the name, the button's text, and whether the button can still be
    // pressed.
    struct Row {
        QString name;
        QString button;
        bool enabled;
    } rows[] = {{"方圆", "同意", true}, {"高翔", "已同意", false}, {"何静", "已拒绝", false}};
    for (int i = 0; i < 3; ++i) {
        auto* cell = static_cast<FriendNotifyCell*>(cellAt(list->tableView(), i));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->nameLabel()->text(), rows[i].name);
        EXPECT_EQ(cell->openationButton()->text(), rows[i].button);
        EXPECT_EQ(cell->openationButton()->isEnabled(), rows[i].enabled);
    }
    qttest::ScreenDriver::savePng(window_, "contacts-friend-requests");
}

TEST_F(FriendRequestsTest, AgreeingWaitsForTheAnswerAndATimeOutEndsTheWait) {
    addFriendRequest("fang", "方圆", "我是方圆", 0, contactstest::todayAt(9, 0));
    auto* list = new FriendNotifyViewController;
    navigation_->pushViewController(list, false);
    driver.settle();
    auto* cell = static_cast<FriendNotifyCell*>(cellAt(list->tableView(), 0));
    // Tapping the pending request's button starts the wait. The overlay shows, and the list
    // records the request being agreed, keyed by the user's XmppId.
    ASSERT_TRUE(driver.tap(cell->openationButton()));
    EXPECT_TRUE(overlayShown(list));
    EXPECT_EQ(list->currentAgreeDic().value("XmppId", ""), jid("fang"));
    // The state is stored as agreed when the answer goes out.
    EXPECT_TRUE(waitUntil([&] { return store().getLastFriendNotify().value("State", -1) == 1; }));
    // Another user's answer leaves the wait as it is.
    answer(jid("someone"), "success");
    EXPECT_TRUE(overlayShown(list));
    EXPECT_EQ(topScreen(), list);
    // No answer: the wait ends after its time-out with a message.
    driver.advance(FriendAnswerWait::kTimeout + 1);
    EXPECT_FALSE(overlayShown(list));
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->message, "对方没有回应，请稍后再试。");
    driver.pressAlertButton("确定");
    // A late answer after the time-out opens nothing.
    answer(jid("fang"), "success");
    EXPECT_EQ(topScreen(), list);

    // A refusal with its reason.
    list->agreeAddFriendWihtUserInfoDic(list->dataSource()[0]);
    answer(jid("fang"), "failed", "请求已过期");
    // Here the refusal's alert is checked only after the clock moves on by 1.1 seconds.
    driver.advance(1.1);
    EXPECT_FALSE(overlayShown(list));
    EXPECT_EQ(driver.lastAlert()->message, "添加好友失败,原因:请求已过期。");
    driver.pressAlertButton("确定");
    // A success opens the chat above the root.
    list->agreeAddFriendWihtUserInfoDic(list->dataSource()[0]);
    answer(jid("fang"), "success");
    driver.advance(0.5);
    // The chat replaces the list: the stack holds only the root and the chat, and the chat is
    // titled with the friend's name.
    EXPECT_EQ(topScreen()->objectName(), "ImChatVC");
    EXPECT_EQ(topScreen()->title(), "方圆");
    EXPECT_EQ(navigation_->viewControllers().size(), 2);
}

TEST_F(FriendRequestsTest, TheRequestScreenFollowsTheRequestsState) {
    const std::string message = "我是方圆，在上次的行业交流会上认识的，想加你为好友，以后多交流。"
                                "我们部门最近在做客户端的重构，有些问题想请教你。";
    struct Case {
        int state;
        bool buttons;
        QString outcome;
        bool reply;
    } cases[] = {{0, true, "", false}, {1, false, "已同意该请求。", true}, {2, false, "已拒绝该请求。", false}};
    double pendingHeight = 0;
    for (const auto& c : cases) {
        auto* request = new AddFriendViewController;
        request->setUserInfoDic(base::Value{{"XmppId", jid("fang")}, {"Name", "方圆"}, {"DescInfo", "市场部"},
                                            {"UserInfo", message}, {"State", c.state}});
        navigation_->pushViewController(request, false);
        driver.settle();
        EXPECT_EQ(request->title(), "好友申请");
        // The agree and refuse buttons exist only for the pending state, and the reply button only
        // for the agreed one. The outcome label is either absent or empty for state 0.
        EXPECT_EQ(driver.find("agreeButton") != nullptr, c.buttons) << c.state;
        EXPECT_EQ(driver.find("refuseButton") != nullptr, c.buttons) << c.state;
        EXPECT_EQ(driver.find("replyButton") != nullptr, c.reply) << c.state;
        auto* outcome = driver.find<QLabel>("outcomeLabel");
        EXPECT_EQ(outcome ? outcome->text() : QString(), c.outcome) << c.state;
        // A message of several lines grows the block; the reply adds 40.
        auto* block = driver.find("messageBlock");
        ASSERT_TRUE(block);
        auto* extra = block->findChild<QLabel*>("extraTitle");
        if (c.state == 0) {
            pendingHeight = request->messageBlockHeight();
            // The long message must wrap, so the block has to be taller than 20 + 2 * 16 = 52.
            EXPECT_GT(pendingHeight, 20 + 2 * 16);
            // The extra title sits vertically centred in the block: its centre y equals half the
            // block's height.
            EXPECT_EQ(toolkit::frame(extra).center().y(), pendingHeight / 2);
            if (c.buttons) {
                EXPECT_TRUE(driver.isShown(driver.find("agreeButton")));
                EXPECT_TRUE(driver.isShown(driver.find("refuseButton")));
            }
            qttest::ScreenDriver::savePng(window_, "contacts-friend-request");
        } else if (c.reply) {
            // The agreed request's block is exactly 40 taller, for the reply. The refused one
            // keeps the pending height.
            EXPECT_EQ(request->messageBlockHeight(), pendingHeight + 40);
        } else {
            EXPECT_EQ(request->messageBlockHeight(), pendingHeight);
        }
        // Each case pops back to the root, so the next request screen is pushed onto a stack that
        // holds only the root.
        navigation_->popToRootViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(FriendRequestsTest, TheFormsRefuseEmptyTextsAndTheReasonStartsWithAGreeting) {
    auto* reason = new ValidationFriendVC;
    reason->setXmppId(jid("bob"));
    navigation_->pushViewController(reason, false);
    driver.settle();
    EXPECT_EQ(reason->title(), "好友验证");
    // The reason field starts with a prefilled text. Clearing it and sending is refused with an
    // alert, and the form stays on top.
    EXPECT_EQ(reason->validationTextView()->text(), "我是");
    reason->validationTextView()->setText(QString());
    ASSERT_TRUE(driver.tap("sendItem"));
    EXPECT_EQ(driver.lastAlert()->message, "请输入答案内容。");
    driver.pressAlertButton("确定");
    EXPECT_EQ(topScreen(), reason);

    // This local shadows the fixture's answer() helper for the rest of the test.
    auto* answer = new VLValidationFriendVC;
    answer->setXmppId(jid("bob"));
    // Mode 2 with a question: the label shows the question after its prefix, and the answer field
    // starts empty, so sending at once is refused too.
    answer->setValidDic(base::Value{{"mode", 2}, {"question", "我的生日是几月？"}});
    navigation_->pushViewController(answer, false);
    driver.settle();
    EXPECT_EQ(answer->questionLabel()->text(), "问题:我的生日是几月？");
    EXPECT_EQ(answer->answerTextField()->placeholderText(), "输入答案");
    ASSERT_TRUE(driver.tap("sendItem"));
    EXPECT_EQ(driver.lastAlert()->message, "请输入答案内容。");
    driver.pressAlertButton("确定");
    EXPECT_EQ(topScreen(), answer);
}

TEST_F(FriendRequestsTest, TheQuestionEditorNeedsBothFieldsAndHandsThemOver) {
    // A local delegate records every question-and-answer pair the editor hands over, in order.
    struct Settings : FriendVLSettingVCDelegate {
        std::vector<std::pair<std::string, std::string>> set;
        void setQuestionAnswer(const std::string& q, const std::string& a) override { set.emplace_back(q, a); }
    } settings;
    auto item = std::make_shared<FriendSettingItem>();
    item->isVerifyMode = true;
    item->mode = 2;
    auto* editor = new FriendVLSettingVC;
    // The delegate and the item are set before the push, so the editor has both when it first lays
    // out with empty fields.
    editor->setDelegate(&settings);
    editor->setSettingItem(item);
    navigation_->pushViewController(editor, false);
    driver.settle();
    EXPECT_EQ(editor->title(), "问答设置");
    EXPECT_EQ(editor->questionTextField()->text(), "");
    EXPECT_EQ(editor->answerTextField()->text(), "");
    // The question is checked before the answer: with both fields empty, the alert names the
    // question.
    ASSERT_TRUE(driver.tap("doneItem"));
    EXPECT_EQ(driver.lastAlert()->message, "请输入问题内容。");
    driver.pressAlertButton("确定");
    // Two spaces pass as a question. The next alert is about the answer, and the pair is later
    // handed over with the spaces kept.
    ASSERT_TRUE(driver.type(editor->questionTextField(), "  "));
    ASSERT_TRUE(driver.tap("doneItem"));
    EXPECT_EQ(driver.lastAlert()->message, "请输入答案内容。");
    driver.pressAlertButton("确定");
    ASSERT_TRUE(driver.type(editor->answerTextField(), "蓝色"));
    ASSERT_TRUE(driver.tap("doneItem"));
    // After 0.5 seconds the pair has reached the delegate exactly once, and the editor has popped,
    // leaving only the root.
    driver.advance(0.5);
    ASSERT_EQ(settings.set.size(), 1u);
    EXPECT_EQ(settings.set[0], (std::pair<std::string, std::string>{"  ", "蓝色"}));
    EXPECT_EQ(navigation_->viewControllers().size(), 1);
}

TEST_F(FriendRequestsTest, TheQuestionRowShowsItsQuestionOnlyWhileChosen) {
    auto item = std::make_shared<FriendSettingItem>();
    item->isVerifyMode = true;
    item->mode = 2;
    item->title = "需要回答问题";
    item->question = "我的工号？";
    // The cell is built on its own, outside any table, at width 375, so the test deletes it at the
    // end.
    auto* cell = new FriendSettingCell("setting");
    cell->resize(375, static_cast<int>(FriendSettingCell::getCellHeight()));
    cell->setItem(item);
    cell->refreshUI();
    // Not selected: no detail text, a hidden mark and a disclosure arrow.
    EXPECT_EQ(cell->descLabel()->text(), "");
    EXPECT_TRUE(cell->selectedImageView()->isHidden());
    EXPECT_EQ(cell->accessoryType(), toolkit::TableViewCell::Accessory::DisclosureIndicator);
    item->isSelected = true;
    cell->refreshUI();
    // Selected in mode 2: the question appears as the detail, the mark sits 50 from the right
    // edge, and the detail ends before the mark.
    EXPECT_EQ(cell->descLabel()->text(), "我的工号？");
    EXPECT_FALSE(cell->selectedImageView()->isHidden());
    EXPECT_EQ(toolkit::frame(cell->selectedImageView()).x(), 375 - 50);
    EXPECT_LE(toolkit::frame(cell->descLabel()).right(), toolkit::frame(cell->selectedImageView()).x());
    // Another mode: no detail, the mark at the edge.
    item->mode = 3;
    cell->refreshUI();
    EXPECT_EQ(cell->descLabel()->text(), "");
    // In mode 3 the mark sits 30 from the edge, 20 further right than in mode 2.
    EXPECT_EQ(toolkit::frame(cell->selectedImageView()).x(), 375 - 30);
    delete cell;
}

}  // namespace
