// The chat tab on real widgets over a real store and IM manager: the rows of
// every kind of conversation in their order, the row's texts, marks, badge
// and layout, the swipe buttons through the context menu and the keyboard,
// the title and the loading bar, the unread jump, opening conversations.
#include "ContactsTestSupport.h"

#include "contacts/common/ContactImages.h"
#include "contacts/common/UnreadBadge.h"
#include "contacts/requests/FriendNotifyViewController.h"
#include "contacts/session/HeaderLoadingView.h"
#include "contacts/session/SessionCellV2.h"
#include "contacts/session/SessionView.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/PlaceholderScreen.h"
#include "app/tabs/SearchDisplayController.h"
#include "general/controls/SearchBar.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/markup/ChatFontSize.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "store/IMDataManager.h"

#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/drawing/TextSize.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationBar.h"
#include "toolkit/screens/NavigationItem.h"

#include "base/NotificationCenter.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>

using contactstest::todayAt;

namespace {

// Fixture for the chat tab: openList shows the main tabs and waits for the tab's first rebuild,
// rebuild drives the fake clock past the pause, and order, rowOf and menuFor read and operate the
// rows the view currently holds.
class SessionViewTest : public contactstest::ContactsScreenTest {
protected:
    // main_ is kept so later steps can reach the tab bar, the loading state and the double-tap
    // entry point.
    SessionView* openList() {
        main_ = showMainTabs();
        auto* view = static_cast<SessionView*>(main_->tabView(0));
        // EXPECT rather than ASSERT, because the helper returns a value; a timeout records a
        // failure and the view is still returned.
        EXPECT_TRUE(waitUntil([&] { return !view->isRebuilding(); }));
        return view;
    }
    // Rebuilds after the half-second pause and waits for the store read.
    void rebuild(SessionView* view) {
        // The extra 0.01 puts the clock strictly past kRebuildPause, so the pending rebuild starts
        // before the wait begins.
        driver.advance(SessionView::kRebuildPause + 0.01);
        ASSERT_TRUE(waitUntil([&] { return !view->isRebuilding(); }));
    }
    std::vector<std::string> order(SessionView* view) {
        std::vector<std::string> jids;
        // A row without an XmppId reads as an empty string.
        for (const auto& row : view->recentContactArray()) jids.push_back(row.value("XmppId", ""));
        return jids;
    }
    // Scrolls the row into view (no set position, no animation) before taking its cell, so rows
    // below the screen can be checked too; returns nullptr when no row has the jid.
    SessionCellV2* rowOf(SessionView* view, const std::string& jid) {
        const auto& rows = view->recentContactArray();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].value("XmppId", "") != jid) continue;
            view->tableView()->scrollToRowAtIndexPath({0, static_cast<int>(i)}, toolkit::TableView::ScrollPosition::None,
                                                      false);
            return static_cast<SessionCellV2*>(cellAt(view->tableView(), static_cast<int>(i)));
        }
        return nullptr;
    }
    // Sends a mouse context-menu event at (10,10) inside the cell, triggers the chosen entry of
    // the child menu named "swipeMenu" and returns that entry's title, or an empty QString when no
    // menu appeared; settle lets the action's effects run.
    QString menuFor(SessionCellV2* cell, int entry) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), cell->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(cell, &event);
        auto* menu = cell->findChild<QMenu*>("swipeMenu");
        if (!menu) return {};
        const QString title = menu->actions().value(entry)->text();
        menu->actions().value(entry)->trigger();
        menu->close();
        driver.settle();
        return title;
    }

    // Stays null until openList has run.
    ZarvoMainVC* main_ = nullptr;
};

TEST_F(SessionViewTest, ShowsEveryKindOfConversationInItsOrderAndWords) {
    addUser("bob", "包博");
    addUser("lina", "李娜");
    addUser("zhangwei", "张伟");
    addUser("carol", "Carol");
    addUser("wangfang", "王芳");
    // Five messages a second apart: the badge counts 5, and the newest, at 09:05:04, still shows
    // as "09:05".
    for (int i = 0; i < 5; ++i) addMessage(jid("bob"), "b" + std::to_string(i), "下午三点开会，别忘了带电脑", todayAt(9, 5) + i);
    // A voice body with direction and state arguments that leave this row without a badge and with
    // the mark-as-unread button.
    addMessage(jid("lina"), "l1", "{\"HttpUrl\":\"v.amr\"}", todayAt(8, 30), 2, 16);
    // 120 messages, so the badge text is capped at "99+".
    for (int i = 0; i < 120; ++i) addMessage(jid("wangfang"), "w" + std::to_string(i), "在吗？", todayAt(7, 0) + i);
    // A fixed, long-past timestamp: the row shows a date, and the pin set further down keeps it
    // first however old it is.
    addMessage(jid("zhangwei"), "z1", "周报我已经发到你邮箱了", 1690000000, 1, 2, 0);
    addGroup("product@conference.localhost", "产品讨论组");
    addGroupMessage("product@conference.localhost", "zhangwei", "g1", "{\"w\":1}", todayAt(10, 0), 3);
    // The @-all entry makes the group's preview start with the @-all tag before the sender's
    // mapped name and the image summary.
    im().addAtALLByJid("product@conference.localhost", "g1", "大家看一下", "zhangwei");
    addGroup("ops@conference.localhost", "运维值班群");
    addGroupMessage("ops@conference.localhost", "lina", "g2", "服务器重启好了", todayAt(6, 0));
    // Two @-me entries give the other group's preview its count of 2 ahead of the sender and text.
    im().addAtMeByJid("ops@conference.localhost", "lina");
    im().addAtMeByJid("ops@conference.localhost", "zhangwei");
    // A conversation opened with no messages, only a draft: its preview is the draft itself and it
    // sorts last.
    im().openChatSessionByUserId(jid("carol"), "Carol");
    im().setNotSendText(std::string("明天再说"), base::Value::array(), jid("carol"));
    addUser("chenjing", "陈静");
    addMessage(jid("chenjing"), "c1", "方案我看过了", todayAt(9, 30), 1, 2, 0);
    // A draft on a conversation that has messages: the preview keeps the message text and only the
    // draft mark shows.
    im().setNotSendText(std::string("还有两个问题想确认一下"), base::Value::array(), jid("chenjing"));
    store().insertMessageWihtMsgId("s1", "SystemMessage", "SystemMessage", jid("alice"), "系统将于今晚升级", 0, 1, 0, 1,
                                   todayAt(5, 0), 0);
    // The system-message session is stored with ChatType 3.
    store().insertSessionWithSessionId("SystemMessage", "SystemMessage", "s1", todayAt(5, 0), 3);
    // The friend request's 08:00 puts its row between the 08:30 voice row and the 07:00 row.
    addFriendRequest("fang", "方圆", "我是方圆", 0, todayAt(8, 0));
    im().setStickWithJid(jid("zhangwei"), 1);
    // Lets queued store and manager work finish before the view makes its first read.
    harness_->settleQueues();

    SessionView* view = openList();
    // Waits until all ten conversations are in the list.
    ASSERT_TRUE(waitUntil([&] { return view->recentContactArray().size() >= 10; }));
    // The pinned chat first, however old; then newest first, the friend
    // request by its time; a conversation without messages last.
    const std::vector<std::string> expected{jid("zhangwei"), "product@conference.localhost", jid("chenjing"), jid("bob"),
                                            jid("lina"),
                                            "FriendNotify", jid("wangfang"), "ops@conference.localhost",
                                            "SystemMessage", jid("carol")};
    // Worked order: the pinned row, then 10:00, 09:30, 09:05, 08:30, the 08:00 request, 07:00,
    // 06:00, 05:00, and the message-less conversation.
    EXPECT_EQ(order(view), expected);

    // The pinned row's name carries the pin prefix, and the accessible name must equal the shown
    // name.
    struct Row {
        std::string jid;
        QString name;
        QString preview;
        QString badge;
    } rows[] = {
        {jid("zhangwei"), "[置顶] 张伟", "周报我已经发到你邮箱了", ""},
        {jid("carol"), "Carol", "明天再说", ""},
        {jid("chenjing"), "陈静", "方案我看过了", ""},
        {"product@conference.localhost", "产品讨论组", "@全体成员:张伟:[图片]", "1"},
        {jid("bob"), "包博", "下午三点开会，别忘了带电脑", "5"},
        {jid("lina"), "李娜", "[语音]", ""},
        {"FriendNotify", "新朋友", "方圆请求加为好友。", ""},
        {jid("wangfang"), "王芳", "在吗？", "99+"},
        {"ops@conference.localhost", "运维值班群", "你被@了2次李娜:服务器重启好了", "1"},
        {"SystemMessage", "系统消息", "系统将于今晚升级", "1"},
    };
    for (const auto& r : rows) {
        SessionCellV2* cell = rowOf(view, r.jid);
        ASSERT_TRUE(cell) << r.jid;
        EXPECT_EQ(cell->nameText(), r.name) << r.jid;
        EXPECT_EQ(cell->accessibleName(), r.name) << r.jid;
        EXPECT_EQ(cell->previewText(), r.preview) << r.jid;
        EXPECT_EQ(cell->badgeText(), r.badge) << r.jid;
    }
    EXPECT_EQ(rowOf(view, jid("bob"))->timeText(), "09:05");
    EXPECT_EQ(rowOf(view, jid("zhangwei"))->timeText(), "07-22");
    // Both rows with a draft show the mark, whether the preview is the draft or a message.
    EXPECT_TRUE(rowOf(view, jid("carol"))->showsDraft());
    EXPECT_TRUE(rowOf(view, jid("chenjing"))->showsDraft());
    EXPECT_FALSE(rowOf(view, jid("bob"))->showsDraft());
    // Buttons: pin on people and groups, none on the friend request's right.
    EXPECT_EQ(rowOf(view, jid("zhangwei"))->leftButton(0)->text(), "取消置顶");
    EXPECT_EQ(rowOf(view, jid("bob"))->leftButton(0)->text(), "置顶");
    EXPECT_EQ(rowOf(view, jid("bob"))->rightButton(0)->text(), "标为已读");
    EXPECT_EQ(rowOf(view, jid("lina"))->rightButton(0)->text(), "标为未读");
    EXPECT_EQ(rowOf(view, "FriendNotify")->rightButtonCount(), 0);
    EXPECT_EQ(rowOf(view, "FriendNotify")->leftButtonCount(), 0);
    EXPECT_EQ(rowOf(view, "SystemMessage")->rightButtonCount(), 2);

    // Back to the top so the screenshot shows the head of the list.
    view->tableView()->setContentOffset(QPointF(0, 0));
    driver.settle();
    qttest::ScreenDriver::savePng(window_, "contacts-message-tab");
    // Chinese names and previews have their glyphs.
    for (auto* cell : view->findChildren<SessionCellV2*>())
        EXPECT_TRUE(toolkit::TextSize::missingGlyphs(cell->nameText(), cell->nameFont()).isEmpty())
            << cell->nameText().toStdString();
}

TEST_F(SessionViewTest, RowsFollowTheFontSizeAndBadgesKeepTheirRightEdge) {
    addUser("bob", "包博");
    addUser("wangfang", "王芳");
    for (int i = 0; i < 5; ++i) addMessage(jid("bob"), "b" + std::to_string(i), "hi", todayAt(9, 0) + i);
    for (int i = 0; i < 100; ++i) addMessage(jid("wangfang"), "w" + std::to_string(i), "hi", todayAt(8, 0) + i);
    // The source is set before the list opens, so the first layout already uses 18.
    ChatFontSize::setSource([] { return 18.0; });
    SessionView* view = openList();
    SessionCellV2* bob = rowOf(view, jid("bob"));
    SessionCellV2* fang = rowOf(view, jid("wangfang"));
    ASSERT_TRUE(bob && fang);
    // At size 18 every row is 72 high; the name, preview and time frames are 20, 16 and 14.
    EXPECT_EQ(SessionCellV2::getCellHeight(), 72);
    EXPECT_EQ(bob->height(), 72);
    EXPECT_EQ(bob->nameFrame().height(), 20);
    EXPECT_EQ(bob->previewFrame().height(), 16);
    EXPECT_EQ(bob->timeFrame().height(), 14);
    const QRectF five = bob->badgeFrame();
    const QRectF many = fang->badgeFrame();
    EXPECT_EQ(bob->badgeText(), "5");
    // At least 18 wide (the text's width and 10 more when that is wider).
    EXPECT_GE(five.width(), 18);
    // Under 20 wide: a single digit takes the minimum width, not a width grown from its text.
    EXPECT_LT(five.width(), 20);
    EXPECT_EQ(fang->badgeText(), "99+");
    EXPECT_GT(many.width(), five.width());
    // Both badges end at the same x, 10 in from the cell's right edge, so the wider "99+" badge
    // grows to the left.
    EXPECT_EQ(five.right(), many.right());
    EXPECT_EQ(five.right(), bob->width() - 10);

    // A new font size lays every row out again at its height.
    ChatFontSize::setSource([] { return 24.0; });
    // The font notification makes the view lay its rows out again with the new size.
    base::NotificationCenter::defaultCenter().post(ImNotifications::kNotificationCurrentFontUpdate);
    driver.settle();
    // At size 24 a row is 24 + 20 + 40 = 84 high, and the name frame grows from 20 to 26.
    EXPECT_EQ(view->tableView()->rectForRowAtIndexPath({0, 1}).height(), 24 + 20 + 40);
    EXPECT_EQ(rowOf(view, jid("bob"))->nameFrame().height(), 26);
}

TEST_F(SessionViewTest, SwipeButtonsWorkFromTheContextMenuAndTheKeyboard) {
    addUser("bob", "包博");
    addUser("lina", "李娜");
    addMessage(jid("bob"), "b1", "新消息", todayAt(9, 0));
    // The state argument makes this row offer mark-as-unread instead of mark-as-read.
    addMessage(jid("lina"), "l1", "昨天的事", todayAt(8, 0), 1, 16);
    SessionView* view = openList();
    ASSERT_EQ(order(view), (std::vector<std::string>{jid("bob"), jid("lina")}));

    // Pin from the context menu: the row moves up once the list rebuilds.
    EXPECT_EQ(menuFor(rowOf(view, jid("lina")), 0), "置顶");
    // The pin shows in the order only after the rebuild.
    rebuild(view);
    EXPECT_EQ(order(view), (std::vector<std::string>{jid("lina"), jid("bob")}));
    EXPECT_EQ(rowOf(view, jid("lina"))->nameText(), "[置顶] 李娜");
    // menuTitles gives the context menu's titles without opening it.
    EXPECT_EQ(rowOf(view, jid("lina"))->menuTitles(), (QStringList{"取消置顶", "标为未读", "删除"}));
    EXPECT_EQ(menuFor(rowOf(view, jid("lina")), 0), "取消置顶");
    rebuild(view);
    EXPECT_EQ(order(view), (std::vector<std::string>{jid("bob"), jid("lina")}));

    // The keyboard slides a row open; one row at a time stays open.
    SessionCellV2* bob = rowOf(view, jid("bob"));
    SessionCellV2* lina = rowOf(view, jid("lina"));
    bob->setFocus();
    // Left arrow opens the right-hand buttons and right arrow the left-hand ones; 0.4 s lets the
    // slide finish.
    driver.pressKey(bob, Qt::Key_Left);
    driver.advance(0.4);
    EXPECT_EQ(bob->swipeState(), SwipeTableCell::kRightShown);
    EXPECT_EQ(view->currentCell(), bob);
    // swIndexPath holds the open row's index, 0 here.
    EXPECT_EQ(view->swIndexPath(), 0);
    EXPECT_TRUE(driver.isShown(bob->rightButton(1)));
    // Opening a second row closes the first, and currentCell moves to the new one.
    driver.pressKey(lina, Qt::Key_Right);
    driver.advance(0.4);
    EXPECT_EQ(lina->swipeState(), SwipeTableCell::kLeftShown);
    EXPECT_EQ(bob->swipeState(), SwipeTableCell::kClosed);
    EXPECT_EQ(view->currentCell(), lina);
    driver.pressKey(lina, Qt::Key_Escape);
    driver.advance(0.4);
    EXPECT_EQ(lina->swipeState(), SwipeTableCell::kClosed);
    EXPECT_EQ(view->currentCell(), nullptr);
    // A tap on an open row closes it and opens nothing.
    driver.pressKey(bob, Qt::Key_Left);
    driver.advance(0.4);
    // A tap on an open row only closes it: the navigation stack keeps its single screen.
    ASSERT_TRUE(driver.tap(bob));
    driver.advance(0.4);
    EXPECT_EQ(bob->swipeState(), SwipeTableCell::kClosed);
    EXPECT_EQ(navigation_->viewControllers().size(), 1);
    // "标为已读" closes the buttons.
    driver.pressKey(bob, Qt::Key_Left);
    driver.advance(0.4);
    // Right button 0 is mark-as-read here.
    ASSERT_TRUE(driver.tap(bob->rightButton(0)));
    driver.advance(0.4);
    EXPECT_EQ(bob->swipeState(), SwipeTableCell::kClosed);

    // Delete: the row goes at once and the rebuild does not bring it back.
    EXPECT_EQ(menuFor(rowOf(view, jid("lina")), 2), "删除");
    EXPECT_EQ(order(view), std::vector<std::string>{jid("bob")});
    rebuild(view);
    EXPECT_EQ(order(view), std::vector<std::string>{jid("bob")});
    EXPECT_FALSE(store().getSessionListWithSingleChatType(1).dump().find("lina@") != std::string::npos);
}

// Rows make their buttons only once one slides open; what changed before
// (a pin, an unread count) shows on the buttons made later.
TEST_F(SessionViewTest, RowsMakeTheirSwipeButtonsWhenFirstSlidOpen) {
    addUser("bob", "包博");
    addUser("lina", "李娜");
    addMessage(jid("bob"), "b1", "新消息", todayAt(9, 0));
    addMessage(jid("lina"), "l1", "昨天的事", todayAt(8, 0), 1, 16);
    SessionView* view = openList();
    // Returns the count of all push buttons under the cell and the titles of the shown ones.
    auto buttonsOf = [](SessionCellV2* cell) {
        QStringList shown;
        for (auto* button : cell->findChildren<QPushButton*>())
            if (!button->isHidden()) shown << button->text();
        return std::make_pair(cell->findChildren<QPushButton*>().size(), shown);
    };
    // Before any slide no row has buttons, yet the menu titles are already known.
    for (const char* user : {"bob", "lina"}) EXPECT_EQ(buttonsOf(rowOf(view, jid(user))).first, 0) << user;
    EXPECT_EQ(rowOf(view, jid("bob"))->menuTitles(), (QStringList{"置顶", "标为已读", "删除"}));

    // Pinned from the menu, still without buttons; the buttons made by the
    // keyboard's slide carry the new title.
    EXPECT_EQ(menuFor(rowOf(view, jid("lina")), 0), "置顶");
    rebuild(view);
    SessionCellV2* lina = rowOf(view, jid("lina"));
    EXPECT_EQ(buttonsOf(lina).first, 0);
    EXPECT_EQ(lina->menuTitles(), (QStringList{"取消置顶", "标为未读", "删除"}));
    lina->setFocus();
    driver.pressKey(lina, Qt::Key_Right);
    driver.advance(0.4);
    EXPECT_EQ(lina->swipeState(), SwipeTableCell::kLeftShown);
    // The slide made three buttons with the pin state set earlier; only the left one is shown, and
    // the other row still has none.
    EXPECT_EQ(buttonsOf(lina), std::make_pair(qsizetype(3), QStringList{"取消置顶"}));
    EXPECT_EQ(buttonsOf(rowOf(view, jid("bob"))).first, 0);
    qttest::ScreenDriver::savePng(window_, "contacts-message-row-slid-open");
}

// The pin button closes its row's buttons: the row moves once the list
// rebuilds, and no other row takes over the open buttons of its old place.
TEST_F(SessionViewTest, PinningFromTheButtonClosesTheRowsButtons) {
    addUser("bob", "包博");
    addUser("lina", "李娜");
    addMessage(jid("bob"), "b1", "新消息", todayAt(9, 0));
    addMessage(jid("lina"), "l1", "昨天的事", todayAt(8, 0), 1, 16);
    SessionView* view = openList();
    // Pins, then unpins, so each pass's left button carries the other title.
    for (const char* title : {"置顶", "取消置顶"}) {
        SessionCellV2* lina = rowOf(view, jid("lina"));
        lina->setFocus();
        driver.pressKey(lina, Qt::Key_Right);
        driver.advance(0.4);
        ASSERT_EQ(lina->swipeState(), SwipeTableCell::kLeftShown);
        EXPECT_EQ(lina->leftButton(0)->text(), title);
        ASSERT_TRUE(driver.tap(lina->leftButton(0)));
        driver.advance(0.4);
        // Tapping the pin button closes the row and clears currentCell before the rebuild moves
        // it.
        EXPECT_EQ(lina->swipeState(), SwipeTableCell::kClosed) << title;
        EXPECT_EQ(view->currentCell(), nullptr) << title;
        rebuild(view);
        // After the rebuild no row is open, including the row that now sits at the moved row's old
        // index.
        for (const char* user : {"bob", "lina"})
            EXPECT_EQ(rowOf(view, jid(user))->swipeState(), SwipeTableCell::kClosed) << title << " " << user;
    }
    // Pin then unpin restores the order by time.
    EXPECT_EQ(order(view), (std::vector<std::string>{jid("bob"), jid("lina")}));
}

// The first list reads the people of its shown rows at once; each row
// shows the same head the row would read for itself.
TEST_F(SessionViewTest, TheFirstRowsShowTheirPeoplesOwnHeads) {
    QImage blue(24, 24, QImage::Format_ARGB32);
    blue.fill(QColor(0x20, 0x60, 0xE0));
    // A 24x24 solid-blue head written into the image cache and named in the user's info under H,
    // so this user's head differs from the other's.
    ASSERT_TRUE(blue.save(QString::fromStdString(im().imageCachePath() + "/bob-head.png")));
    store().InsertOrUpdateUserInfos(base::Value::array({{{"U", "bob"}, {"N", "包博"}, {"D", ""}, {"H", "bob-head.png"}}}));
    addUser("lina", "李娜");
    addMessage(jid("bob"), "b1", "新消息", todayAt(9, 0));
    addMessage(jid("lina"), "l1", "昨天的事", todayAt(8, 0), 1, 16);
    SessionView* view = openList();
    SessionCellV2* bob = rowOf(view, jid("bob"));
    SessionCellV2* lina = rowOf(view, jid("lina"));
    ASSERT_TRUE(bob && lina);
    // Each row's head must equal what userHeadShowingPresence gives for its jid.
    EXPECT_EQ(bob->avatarImage(), ContactImages::userHeadShowingPresence(jid("bob")));
    EXPECT_EQ(lina->avatarImage(), ContactImages::userHeadShowingPresence(jid("lina")));
    // The heads differ, so the two equalities above are not met by one shared image.
    EXPECT_NE(bob->avatarImage(), lina->avatarImage());
}

TEST_F(SessionViewTest, TitleAndLoadingBarFollowTheWorkState) {
    SessionView* view = openList();
    toolkit::NavigationBar* bar = navigation_->navigationBar();
    struct Case {
        int32_t state;
        QString title;
        bool loading;
    } cases[] = {{0, "未登录", false}, {1, "连接中...", true}, {2, "接收中...", true}, {4, "无网络连接", false}, {3, "Pirun", false}};
    for (const auto& c : cases) {
        im().setAppWorkState(c.state);
        // Polls the bar's title until it matches, printing the state and title on a timeout.
        ASSERT_TRUE(waitUntil([&] { return bar->title() == c.title; })) << c.state << " " << bar->title().toStdString();
        EXPECT_EQ(view->loadingView() != nullptr, c.loading) << c.state;
        EXPECT_EQ(main_->isLoadingViewShown(), c.loading) << c.state;
    }
    // Unread messages count in the ready title.
    addUser("bob", "包博");
    addMessage(jid("bob"), "b1", "在吗", todayAt(9, 0));
    addMessage(jid("bob"), "b2", "在吗？", todayAt(9, 1));
    // Two new messages in one conversation give the ready title its "(2)" after updateNavBar
    // recounts.
    view->updateNavBar();
    EXPECT_TRUE(waitUntil([&] { return bar->title() == "Pirun(2)"; }));

    // The bar's light moves; on the contacts tab the bar still follows the
    // state, the title stays the tab's.
    base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 1);
    driver.settle();
    // On the contacts tab the loading view still comes and goes with the state, while the title
    // stays the tab's own.
    im().setAppWorkState(1);
    driver.settle();
    ASSERT_TRUE(view->loadingView());
    EXPECT_EQ(bar->title(), "通讯录");
    const double before = view->loadingView()->lightX();
    driver.advance(0.4);
    // The light's x changes within 0.4 s, so the bar is animating.
    EXPECT_NE(view->loadingView()->lightX(), before);
    EXPECT_EQ(toolkit::frame(view->loadingView()).height(), HeaderLoadingView::kHeight);
    im().setAppWorkState(3);
    driver.settle();
    // Back to state 3 the loading view is gone.
    EXPECT_FALSE(view->loadingView());
}

// A long list: a conversation that comes to the top is seen there when the
// list is read from its top; a list scrolled down keeps the row under the
// user's eyes in place. Either way the rows that stayed on screen keep their
// cells and are not laid out again.
struct NewTopRowCase {
    const char* name;
    // -1 leaves the list at its top.
    int scrolledTo;  // the row scrolled to the top of the screen, -1: none
};
void PrintTo(const NewTopRowCase& c, std::ostream* os) { *os << c.name; }

// The fixture above with a row to scroll to as parameter.
class SessionViewNewTopRow : public SessionViewTest, public ::testing::WithParamInterface<NewTopRowCase> {};

TEST_P(SessionViewNewTopRow, TheRowsOnScreenFollowWhereTheUserReads) {
    // Thirty conversations a minute apart, newest first.
    for (int i = 0; i < 30; ++i) addMessage(jid("p" + std::to_string(i)), "m" + std::to_string(i), "消息", todayAt(9, 0) - i * 60, 1, 16);
    SessionView* view = openList();
    toolkit::TableView* table = view->tableView();
    ASSERT_EQ(view->recentContactArray().size(), 30u);
    if (GetParam().scrolledTo >= 0)
        table->scrollToRowAtIndexPath({0, GetParam().scrolledTo}, toolkit::TableView::ScrollPosition::Top, false);
    const std::vector<toolkit::IndexPath> shownBefore = table->indexPathsForVisibleRows();
    ASSERT_FALSE(shownBefore.empty());
    // Each shown row's cell and its layouts() count, keyed by jid, to be compared after the
    // rebuild.
    std::map<std::string, std::pair<SessionCellV2*, uint64_t>> before;
    for (const auto& path : shownBefore) {
        auto* cell = static_cast<SessionCellV2*>(table->cellForRowAtIndexPath(path));
        before[cell->jid()] = {cell, cell->layouts()};
    }
    const std::string firstBefore = order(view)[static_cast<size_t>(shownBefore.front().row)];
    // The first shown row's top, measured from the top of the viewport.
    const double firstY = table->rectForRowAtIndexPath(shownBefore.front()).y() - table->contentOffset().y();

    // A new newest message moves the oldest conversation from last to first.
    addMessage(jid("p29"), "new", "新消息", todayAt(10, 0), 1, 16);
    base::NotificationCenter::defaultCenter().post(ImNotifications::kNotificationSessionListUpdate, base::Value());
    rebuild(view);
    ASSERT_EQ(order(view).front(), jid("p29"));

    if (GetParam().scrolledTo < 0) {
        EXPECT_EQ(table->contentOffset().y(), 0);
        auto* top = static_cast<SessionCellV2*>(table->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(top);
        EXPECT_EQ(top->jid(), jid("p29"));
        EXPECT_EQ(top->previewText(), "新消息");
    } else {
        const auto all = order(view);
        const auto it = std::find(all.begin(), all.end(), firstBefore);
        ASSERT_NE(it, all.end());
        const toolkit::IndexPath path{0, static_cast<int>(it - all.begin())};
        EXPECT_EQ(table->rectForRowAtIndexPath(path).y() - table->contentOffset().y(), firstY);
    }
    const auto rows = order(view);
    int stayed = 0;
    // Every row still on screen, other than the one that moved, must keep its cell and not be laid
    // out again; more than three such rows make the check meaningful.
    for (const auto& [jidShown, seen] : before) {
        const auto it = std::find(rows.begin(), rows.end(), jidShown);
        if (it == rows.end() || jidShown == jid("p29")) continue;
        auto* cell = static_cast<SessionCellV2*>(table->cellForRowAtIndexPath({0, static_cast<int>(it - rows.begin())}));
        if (!cell) continue;  // pushed off the screen
        ++stayed;
        EXPECT_EQ(cell, seen.first) << jidShown;
        EXPECT_EQ(cell->layouts(), seen.second) << jidShown;
    }
    EXPECT_GT(stayed, 3);
}

INSTANTIATE_TEST_SUITE_P(Rows, SessionViewNewTopRow,
                         ::testing::Values(NewTopRowCase{"ReadFromTheTop", -1}, NewTopRowCase{"ScrolledDown", 12}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window deleted while the list is shown, scrolled down, with the search
// bar above its rows: the tab hides while the window is whole (taking the bar
// away lays out more rows, with row widgets new to the table). Several
// windows in a row, as whether new row widgets are needed then depends on
// timing.
TEST_F(SessionViewTest, AWindowDeletedWhileTheListIsShownGoesCleanly) {
    // Thirty conversations so that row 12 can be scrolled to the top.
    for (int i = 0; i < 30; ++i) addMessage(jid("w" + std::to_string(i)), "w" + std::to_string(i), "消息", todayAt(9, 0) - i * 60, 1, 16);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        auto window = std::make_unique<toolkit::Window>();
        auto* main = new ZarvoMainVC;
        window->setRootViewController(new ZarvoNavController(main));
        window->makeKeyAndVisible();
        driver.settle();
        auto* view = static_cast<SessionView*>(main->tabView(0));
        ASSERT_TRUE(waitUntil([&] { return !view->isRebuilding(); }));
        ASSERT_EQ(view->recentContactArray().size(), 30u);
        toolkit::TableView* table = view->tableView();
        ASSERT_TRUE(table->tableHeaderView());
        table->scrollToRowAtIndexPath({0, 12}, toolkit::TableView::ScrollPosition::Top, false);
        // The QPointer becomes null once the view is deleted with its window.
        QPointer<SessionView> list(view);
        window.reset();
        driver.settle();
        EXPECT_TRUE(list.isNull());
    }
}

// News that never pauses for the half second still rebuilds the list.
TEST_F(SessionViewTest, AStreamOfNewsStillRebuildsTheList) {
    for (int i = 0; i < 5; ++i) addMessage(jid("s" + std::to_string(i)), "m" + std::to_string(i), "消息", todayAt(9, 0) - i * 60, 1, 16);
    SessionView* view = openList();
    ASSERT_EQ(order(view).front(), jid("s0"));
    addMessage(jid("s4"), "new", "新消息", todayAt(10, 0), 1, 16);
    bool rebuilt = false;
    // Posts news every half pause, so no full pause ever passes; within ten posts the list must
    // still rebuild, and the loop stops once the new newest conversation leads.
    for (int i = 0; i < 10 && !rebuilt; ++i) {
        base::NotificationCenter::defaultCenter().post(ImNotifications::kNotificationSessionListUpdate, base::Value());
        driver.advance(SessionView::kRebuildPause / 2);
        waitUntil([&] { return !view->isRebuilding(); });
        rebuilt = order(view).front() == jid("s4");
    }
    EXPECT_TRUE(rebuilt);
}

TEST_F(SessionViewTest, DoubleTapsVisitTheUnreadRowsThenTheTop) {
    for (int i = 0; i < 12; ++i) {
        const std::string user = "u" + std::to_string(i);
        addUser(user, "同事" + std::to_string(i));
        // The newest two and the seventh are unread.
        const int state = i < 2 || i == 7 ? 0 : 16;
        addMessage(jid(user), "m" + std::to_string(i), "消息", todayAt(20, 0) - i * 60, 1, state);
    }
    SessionView* view = openList();
    ASSERT_TRUE(waitUntil([&] { return view->notReaderIndexPathList().size() == 3; }));
    EXPECT_EQ(view->notReaderIndexPathList(), (std::vector<int>{0, 1, 7}));
    // Double-clicks tab 0, lets the jump finish and returns currentNotReaderIndex.
    auto tapTwice = [&] {
        main_->customTabBarDoubleClickIndex(*main_->tabBar(), 0);
        driver.advance(0.5);
        return view->currentNotReaderIndex();
    };
    // The index goes 1, 2, then -1 with the list back at its top, then 0 again; row 7 is on screen
    // after the second double tap.
    EXPECT_EQ(tapTwice(), 1);
    EXPECT_EQ(tapTwice(), 2);
    const auto shown = view->tableView()->indexPathsForVisibleRows();
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), toolkit::IndexPath{0, 7}) != shown.end());
    EXPECT_EQ(tapTwice(), -1);
    EXPECT_EQ(view->tableView()->contentOffset().y(), 0);
    EXPECT_EQ(tapTwice(), 0);
    // From another tab the double tap comes back to the chat tab first.
    base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 1);
    driver.settle();
    // From another tab the double tap selects tab 0 and moves the index to 1.
    main_->customTabBarDoubleClickIndex(*main_->tabBar(), 0);
    driver.advance(0.5);
    EXPECT_EQ(main_->tabBar()->selectedIndex(), 0u);
    EXPECT_EQ(view->currentNotReaderIndex(), 1);
    // After the user scrolled, the next jump starts from the first row shown.
    view->tableView()->scrollToRowAtIndexPath({0, 5}, toolkit::TableView::ScrollPosition::Top, false);
    view->scrollingEnded();
    // After scrolling row 5 to the top, index 2 points at row 7, the first unread row at or after
    // row 5.
    EXPECT_EQ(view->currentNotReaderIndex(), 2);
}

TEST_F(SessionViewTest, NoUnreadRowsMeansEveryDoubleTapGoesToTheTop) {
    for (int i = 0; i < 12; ++i) addMessage(jid("r" + std::to_string(i)), "m" + std::to_string(i), "x", todayAt(9, 0) - i, 1, 16);
    SessionView* view = openList();
    for (int i = 0; i < 3; ++i) {
        // Scrolled 200 down each time, every double tap gives -1 and returns to the top.
        view->tableView()->setContentOffset(QPointF(0, 200));
        main_->customTabBarDoubleClickIndex(*main_->tabBar(), 0);
        driver.advance(0.5);
        EXPECT_EQ(view->currentNotReaderIndex(), -1);
        EXPECT_EQ(view->tableView()->contentOffset().y(), 0);
    }
}

// A conversation opened from far down the list and closed again leaves the
// list where it was, its row marked with the draft left there; only coming back from another tab returns to its top,
// with the global search above the first row.
TEST_F(SessionViewTest, ComingBackFromAConversationKeepsTheListWhereItWas) {
    for (int i = 0; i < 14; ++i) {
        const std::string user = "p" + std::to_string(i);
        addUser(user, "同事" + std::to_string(i));
        addMessage(jid(user), "m" + std::to_string(i), "消息", todayAt(20, 0) - i * 60, 1, 16);
    }
    SessionView* view = openList();
    toolkit::TableView* table = view->tableView();
    QWidget* searchBar = main_->mySearchDisplayController()->searchBar();
    // The global search bar is the table's header before anything happens.
    ASSERT_EQ(table->tableHeaderView(), searchBar);
    table->scrollToRowAtIndexPath({0, 10}, toolkit::TableView::ScrollPosition::Top, false);
    driver.settle();
    const double scrolled = table->contentOffset().y();
    ASSERT_GT(scrolled, 0);
    SessionCellV2* row = rowOf(view, jid("p11"));
    ASSERT_TRUE(row);
    // Opening the conversation pushes a second screen; the row shows no draft yet.
    ASSERT_TRUE(driver.tap(row));
    driver.advance(0.5);
    ASSERT_EQ(navigation_->viewControllers().size(), 2);
    EXPECT_FALSE(row->showsDraft());
    navigation_->popViewControllerAnimated(false);
    driver.settle();
    // After the pop the offset, the header and the row's cell are all as before.
    EXPECT_EQ(table->contentOffset().y(), scrolled);
    EXPECT_EQ(table->tableHeaderView(), searchBar);
    EXPECT_TRUE(driver.isShown(row));
    // The conversation, on its way out, keeps what was left in its input bar.
    im().setNotSendText(std::string("明天再说"), base::Value::array(), jid("p11"));
    rebuild(view);
    // A draft set after closing shows on the same cell at the next rebuild without moving the
    // list; an empty draft clears the mark.
    EXPECT_TRUE(row->showsDraft());
    EXPECT_EQ(table->contentOffset().y(), scrolled);
    im().setNotSendText(std::string(), base::Value::array(), jid("p11"));
    rebuild(view);
    EXPECT_FALSE(row->showsDraft());
    qttest::ScreenDriver::savePng(window_, "session-list-back-from-chat");

    // Leaving for tab 1 and coming back to tab 0 scrolls to the top with the search bar still the
    // header.
    for (int tab : {1, 0}) {
        base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, tab);
        driver.settle();
    }
    EXPECT_EQ(table->contentOffset().y(), 0);
    EXPECT_EQ(table->tableHeaderView(), searchBar);
}

// Answering the newest friend request shows on its row in the list.
TEST_F(SessionViewTest, TheFriendRequestRowTellsTheAnswerGiven) {
    addFriendRequest("fang", "方圆", "我是方圆", 0, todayAt(7, 0));
    SessionView* view = openList();
    SessionCellV2* row = rowOf(view, "FriendNotify");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->previewText(), "方圆请求加为好友。");
    struct Case {
        // Member-function pointers into the manager, one per answer, each paired with the preview
        // its answer should give.
        void (KX_IMManager::*answer)(const std::string&);
        QString shown;
    } cases[] = {{&KX_IMManager::agreeFriendRequestWithXmppId, "方圆已同意加为好友。"},
                 {&KX_IMManager::refusedFriendRequestWithXmppId, "方圆已拒绝加为好友。"}};
    for (const auto& c : cases) {
        (im().*c.answer)(jid("fang"));
        rebuild(view);
        row = rowOf(view, "FriendNotify");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->previewText(), c.shown);
    }
}

TEST_F(SessionViewTest, ATapOpensTheConversationsScreen) {
    addUser("bob", "包博");
    addMessage(jid("bob"), "b1", "你好", todayAt(9, 0));
    addGroup("product@conference.localhost", "产品讨论组");
    addGroupMessage("product@conference.localhost", "bob", "g1", "开会", todayAt(8, 0));
    addFriendRequest("fang", "方圆", "我是方圆", 0, todayAt(7, 0));
    // Two notice sessions with ChatType 3; they open the same screen class under different titles.
    for (const char* notice : {"SystemMessage", "rbt-notice@localhost"}) {
        store().insertMessageWihtMsgId(std::string("n-") + notice, notice, notice, jid("alice"), "通知", 0, 1, 0, 1,
                                       todayAt(6, 0), 0);
        store().insertSessionWithSessionId(notice, notice, std::string("n-") + notice, todayAt(6, 0), 3);
    }
    // A message stored through the public-account insert, so its row opens the public-account
    // screen.
    store().insetPublicNumberMsgWihtMsgId("p1", "news@robot.localhost", "news@robot.localhost", jid("alice"), "今日要闻", 0, 1,
                                         0, 1, todayAt(8, 30), 0);
    SessionView* view = openList();
    // Waits for exactly six rows, printing the order on a timeout.
    ASSERT_TRUE(waitUntil([&] { return view->recentContactArray().size() == 6; })) << testing::PrintToString(order(view));
    struct Case {
        std::string jid;
        QString kind;
        QString title;
    } cases[] = {{jid("bob"), "ImChatVC", "包博"},
                 {"product@conference.localhost", "ImGroupChatVC", "产品讨论组"},
                 {"FriendNotify", "FriendNotifyViewController", "新朋友"},
                 {"SystemMessage", "ImSystemVC", "系统消息"},
                 {"rbt-notice@localhost", "ImSystemVC", "公告通知"},
                 {"news@robot.localhost", "PublicNumberVC", "公众号"}};
    for (const auto& c : cases) {
        SessionCellV2* cell = rowOf(view, c.jid);
        ASSERT_TRUE(cell) << c.jid;
        ASSERT_TRUE(driver.tap(cell)) << c.jid;
        driver.advance(0.5);
        ASSERT_EQ(navigation_->viewControllers().size(), 2) << c.jid;
        toolkit::ViewController* top = topScreen();
        // The opened screen is told apart by its objectName; the friend-request screen's title is
        // not checked.
        EXPECT_EQ(top->objectName(), c.kind) << c.jid;
        if (!qobject_cast<FriendNotifyViewController*>(top)) EXPECT_EQ(top->title(), c.title) << c.jid;
        // Popping without animation returns to the list before the next case.
        navigation_->popViewControllerAnimated(false);
        driver.settle();
    }
}

}  // namespace
