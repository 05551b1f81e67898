// The system-notice screen: pages of twenty from the store with the rows
// seen staying in place, new messages of its conversation only, the header
// picture by conversation, the menu's delete and forward, reading marks,
// and its pictures opening in the chat layer's photo browser.
#include "chat/location/LocationTestSupport.h"
#include "chat/notices/ImSystemVC.h"

#include "chat/base/ChatTextCell.h"
#include "chat/viewers/PresentedPhotoBrowser.h"
#include "general/bubble/EditMenu.h"
#include "general/bubble/MenuImageView.h"
#include "general/controls/MoskAutoImageView.h"
#include "general/markup/CTLabel.h"
#include "service/ServicePaths.h"

#include "app/navigation/ZarvoNavController.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "store/IMDataManager.h"

#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace {

using locationtest::waitUntil;

// Conversation id of the system notices. It is the default for storing and opening, and the jid
// whose unread count and new-message notifications the tests check.
constexpr const char* kSystem = "SystemMessage";

// Each test stores notices through the IM manager first and opens the screen after, so the
// screen's first page comes from the store. open() fills window, nav and screen, which stay null
// until then.
class ImSystemVCTest : public locationtest::LocationScreenTest {
protected:
    // One received notice of `jid`, stored as the manager files it.
    void storeNotice(const std::string& id, int64_t date, const std::string& text, int state = 0,
                     const std::string& jid = kSystem) {
        // Incoming direction and the system chat type make it a received notice. The state
        // defaults to 0, and the first test checks that none stays unread once the screen has
        // shown them.
        Message m;
        m.setMessageId(id);
        m.from = jid;
        m.to = ownJid();
        m.messageType = 1;
        m.chatType = Message::kSystemChat;
        m.messageDirection = Message::kIncoming;
        m.messageState = state;
        m.messageDate = date;
        m.message = text;
        KX_IMManager::sharedInstance()->saveMsg(m, jid);
    }
    void store(int count, const std::string& jid = kSystem) {
        for (int i = 0; i < count; ++i) {
            // Ids run N-0 … N-(count-1), one minute apart from 1700000000, so N-i is older than
            // N-(i+1). Every third one (i = 0, 3, 6…) carries the long text, giving rows of
            // different heights.
            storeNotice("N-" + std::to_string(i), 1700000000 + i * 60,
                        i % 3 == 0 ? "系统通知 " + std::to_string(i) + "：您的账号于今日在新设备上登录，如非本人操作请及时修改密码。"
                                   : "通知 " + std::to_string(i) + "：会议室预订已确认。",
                        0, jid);
        }
    }
    // rows=false is for a conversation with nothing stored, where waiting for rows would fail. The
    // screen is pushed without animation onto a navigation controller with a placeholder root,
    // then the clock runs half a second for layout and the first page.
    ImSystemVC* open(const std::string& jid = kSystem, const char* title = "系统消息", bool rows = true) {
        window = makeWindow();
        auto* root = new ZarvoViewController;
        nav = new ZarvoNavController(root);
        window->setRootViewController(nav);
        screen = new ImSystemVC;
        screen->setUserId(jid);
        screen->setName(QString::fromUtf8(title));
        screen->setTitle(QString::fromUtf8(title));
        nav->pushViewController(screen, false);
        if (rows) EXPECT_TRUE(waitUntil([&] { return !screen->rows().empty(); }));
        driver.advance(0.5);
        return screen;
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        // Message ids in the screen's row order, oldest first as the first test checks.
        for (const auto& m : screen->rows()) out.push_back(m->messageId());
        return out;
    }
    // Where a row stands in the table's view, or NaN when it is not shown.
    double screenY(const std::string& id) {
        // Content top of the row minus the scroll offset. A row scrolled out of the viewport still
        // gets a value, negative or past the bottom; only an id with no row gives NaN.
        const auto& rows = screen->rows();
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r]->messageId() == id)
                return screen->tableView()->rectForRowAtIndexPath({0, static_cast<int>(r)}).top() -
                       screen->tableView()->contentOffset().y();
        return NAN;
    }
    void scrollToTop() {
        // Reaching offset 0 is what makes the screen fetch the older page; settle lets that fetch
        // and the relayout run.
        screen->tableView()->setContentOffset(QPointF(0, 0));
        driver.settle();
    }

    // Set by open(); null in a test that never opens the screen.
    toolkit::Window* window = nullptr;
    ZarvoNavController* nav = nullptr;
    ImSystemVC* screen = nullptr;
};

TEST_F(ImSystemVCTest, PagesOfTwentyKeepTheRowsSeenInPlace) {
    // With 45 notices the first page is the newest 20, N-25 to N-44. Two more scrolls to the top
    // give 40 rows (from N-5) and then all 45 (from N-0), the last fetch bringing only the 5 left.
    store(45);
    open();
    ASSERT_EQ(screen->rows().size(), 20u);
    EXPECT_EQ(ids().front(), "N-25");
    EXPECT_EQ(ids().back(), "N-44");
    // Read once shown.
    EXPECT_EQ(IMDataManager::shareInstance()->getNotReaderMsgCountByJid(kSystem, Message::kRead, Message::kIncoming), 0);
    // At the last row (the footer's margin below it).
    const double end = screen->tableView()->contentSize().height() - screen->tableView()->viewport()->height();
    EXPECT_NEAR(screen->tableView()->contentOffset().y(), end - 10, 1);

    // At the top, a row's place on screen is its place in the content.
    const double before = screen->tableView()->rectForRowAtIndexPath({0, 0}).top();
    scrollToTop();
    ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 40; }));
    EXPECT_EQ(ids().front(), "N-5");
    // After 20 older rows go in above it, N-25, the former top row, must stay where the reader saw
    // it, 30 below its old content top, instead of jumping down by the new rows' height.
    EXPECT_NEAR(screenY("N-25"), before + 30, 1);

    scrollToTop();
    // The second scroll to the top fetches the remaining 5, not a full 20.
    ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 45; }));
    EXPECT_EQ(ids().front(), "N-0");
}

TEST_F(ImSystemVCTest, NewMessagesOfItsConversationOnly) {
    store(3);
    open();
    // Only the fields a row needs. Both messages below are made alike, so the jid passed with the
    // notification alone decides whether the screen takes one.
    auto make = [](const std::string& id) {
        auto m = std::make_shared<Message>();
        m->setMessageId(id);
        m->messageType = 1;
        m->messageDirection = Message::kIncoming;
        m->message = "新通知";
        return m;
    };
    auto& center = base::NotificationCenter::defaultCenter();
    // Another conversation's message: the screen must ignore it, so the count stays 3.
    center.post(ImNotifications::messageNotification(ImNotifications::kNotificationMessageUpdate, "bob@localhost",
                                                     make("other")));
    driver.settle();
    EXPECT_EQ(screen->rows().size(), 3u);
    // This screen's own jid: the message is appended as the last row.
    center.post(ImNotifications::messageNotification(ImNotifications::kNotificationMessageUpdate, kSystem, make("new")));
    driver.advance(0.5);
    ASSERT_EQ(screen->rows().size(), 4u);
    EXPECT_EQ(screen->rows().back()->messageId(), "new");
}

TEST_F(ImSystemVCTest, TheMouseWheelOverTheNewMessageToastScrollsTheList) {
    store(20);
    open();
    // Scrolled away from the bottom, so the new message brings up the toast.
    scrollToTop();
    auto m = std::make_shared<Message>();
    m->setMessageId("new");
    m->messageType = 1;
    m->messageDirection = Message::kIncoming;
    m->message = "新通知";
    base::NotificationCenter::defaultCenter().post(
        ImNotifications::messageNotification(ImNotifications::kNotificationMessageUpdate, kSystem, m));
    driver.advance(1);
    auto* toast = screen->view()->findChild<QWidget*>("newMessageToast");
    ASSERT_TRUE(toast && toast->isVisible());
    const double before = screen->tableView()->contentOffset().y();

    const QPoint at = toast->rect().center();
    // One wheel notch downwards (angle delta -120) at the toast's centre. The toast must pass it
    // on to the list, whose offset grows.
    QWheelEvent down(at, toast->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(toast, &down);
    driver.settle();
    EXPECT_GT(screen->tableView()->contentOffset().y(), before);
}

TEST_F(ImSystemVCTest, TheHeaderPictureNamesTheKindOfConversation) {
    // rows=false because nothing is stored for this conversation. The images are compared by
    // cacheKey, which matches only the very image the bundle hands out.
    open("rbt-notice-company", "公告通知", false);
    EXPECT_EQ(screen->headerImageView()->image().cacheKey(),
              toolkit::ImageBundle::shared().image("rbt_notice@2x.png").cacheKey());
}

TEST_F(ImSystemVCTest, TheMenuDeletesAndForwardsButNeitherWithdrawsNorReplies) {
    store(5);
    open();
    // The middle of the five rows.
    const MessagePtr third = screen->rows()[2];
    // Codes 4 and 7 must leave the rows as they are; 3 removes the row at once and the stored
    // message later.
    screen->processEvent(4, third);
    screen->processEvent(7, third);
    EXPECT_EQ(screen->rows().size(), 5u);
    screen->processEvent(3, third);
    driver.advance(0.5);
    ASSERT_EQ(screen->rows().size(), 4u);
    EXPECT_NE(ids()[2], third->messageId());
    ASSERT_TRUE(waitUntil([&] { return !IMDataManager::shareInstance()->checkMsgId(third->messageId()); }));
    // A message that is no row changes nothing.
    screen->processEvent(3, third);
    EXPECT_EQ(screen->rows().size(), 4u);

    // Code 1 on a row ends with a screen presented over the navigation controller.
    screen->processEvent(1, screen->rows()[0]);
    driver.advance(1);
    EXPECT_TRUE(nav->presentedViewController());
}

TEST_F(ImSystemVCTest, DeleteFromTheBubblesMenuTakesThePressedNoticeOnly) {
    store(30);
    open();
    // The third row from the end, long-pressed where it shows.
    const int row = static_cast<int>(screen->rows().size()) - 3;
    const std::string pressed = screen->rows()[row]->messageId();
    auto* cell = dynamic_cast<ChatTextCell*>(screen->tableView()->cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(cell && cell->backView());
    // A one-second press on the bubble brings up the edit menu, and 删除 is chosen from it.
    ASSERT_TRUE(driver.longPress(cell->backView(), 1.0));
    ASSERT_TRUE(EditMenu::shared().choose(QString::fromUtf8("删除")));
    driver.advance(0.5);
    EXPECT_TRUE(waitUntil([&] { return !IMDataManager::shareInstance()->checkMsgId(pressed); }));
    // Every other notice, including those off the first page, must still be in the store.
    for (int i = 0; i < 30; ++i) {
        const std::string id = "N-" + std::to_string(i);
        if (id != pressed) EXPECT_TRUE(IMDataManager::shareInstance()->checkMsgId(id)) << id << " was lost";
    }
}

TEST_F(ImSystemVCTest, TheNoticeScreen) {
    // A time row above the notices, as the manager files one before them.
    Message time;
    time.setMessageId("Time Zoriz notices");
    time.messageType = 101;
    time.chatType = Message::kSystemChat;
    time.messageDirection = Message::kIncoming;
    time.messageState = 16;
    // Dated one second before N-0, so it comes before every notice.
    time.messageDate = 1700000000 - 1;
    KX_IMManager::sharedInstance()->saveMsg(time, kSystem);
    store(7);
    open();
    // The system conversation's header picture is the speaker icon. The PNG is saved for viewing.
    EXPECT_EQ(screen->headerImageView()->image().cacheKey(),
              toolkit::ImageBundle::shared().image("icon_speaker_h39.png").cacheKey());
    qttest::ScreenDriver::savePng(window, "notices_system_screen");
}

// A picture in a notice opens the chat layer's photo browser at its place
// among the conversation's pictures; "完成" brings the reader back to where
// the list stood.
TEST_F(ImSystemVCTest, APictureOpensThePhotoBrowserAndClosingItKeepsThePlace) {
    // A plain 480×320 picture encoded as JPEG in memory and served for every GET under the prefix,
    // so both picture notices download the same bytes.
    QImage photo(480, 320, QImage::Format_RGB32);
    photo.fill(QColor(0x7EC8F0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPG");
    // The file server: its addresses carry the user after the name.
    service_.setPrefixHandler("GET", std::string(ServicePaths::kFileRoot) + "/pic/notice-",
                              [bytes = jpeg.toStdString()](const RecordedRequest&) {
                                  return StandInResponse::bytes(bytes, "image/jpeg");
                              });
    store(12);
    for (int i = 1; i <= 2; ++i) {
        // P-1 and P-2 are dated an hour after the plain notices, so they are the newest rows.
        // Their text is the markup for an image at pic/notice-N.jpg.
        storeNotice("P-" + std::to_string(i), 1700000000 + 3600 + i * 60,
                    "[obj type=\"image\" value=\"pic/notice-" + std::to_string(i) + ".jpg\" width=160 height=107 ]", 16);
    }
    open();
    // Stays -1 if P-2 is not on the page, which the next assertion catches.
    int row = -1;
    for (size_t r = 0; r < screen->rows().size(); ++r)
        if (screen->rows()[r]->messageId() == "P-2") row = static_cast<int>(r);
    ASSERT_GE(row, 0);
    // The pictures arrive and their rows are drawn again.
    waitUntil([] { return false; }, 2);
    driver.advance(1);
    auto* cell = dynamic_cast<ChatTextCell*>(screen->tableView()->cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(cell);
    auto* label = qobject_cast<CTLabel*>(cell->contentLabel());
    ASSERT_TRUE(label);
    ASSERT_FALSE(label->imagesRect().empty()) << "the picture never arrived";
    const QPointF offset = screen->tableView()->contentOffset();
    // A press at the centre of the first picture rectangle in P-2's label.
    screen->displayImage(row, label->imagesRect().front().center());
    driver.advance(1);

    // Two pictures in the conversation, opened at index 1, the later one, P-2.
    ChatPhotoBrowserVC* browser = chattest::presentedPhotoBrowser(screen, 2, 1);
    ASSERT_TRUE(browser);
    // The photo view holds the downloaded image once it is wider than 1 pixel.
    ASSERT_TRUE(waitUntil([&] { return browser->photoView()->image().width() > 1; }));
    qttest::ScreenDriver::savePng(window, "notices_photo_browser");

    // Closing must dismiss the browser and leave the scroll offset exactly as it was before the
    // picture opened.
    ASSERT_TRUE(driver.tap(browser->findChild<QPushButton*>("photoBrowserDone")));
    driver.advance(1);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(screen->tableView()->contentOffset(), offset);
}

}  // namespace
