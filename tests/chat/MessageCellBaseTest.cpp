// The message cell base: where the bubble, the name, the avatar and the send
// state marks go for each kind of row, what the marks and the avatar do when
// touched, the bubble's place in the table, the shared image-cell pictures,
// and how a cell class described by the chat layer replaces the start-up's
// descriptor of its name.
#include "app/registry/ClassCatalog.h"
#include "app/registry/Zarvo.h"
#include "app/registry/ZarvoMessageManager.h"
#include "chat/base/ChatCellCatalog.h"
#include "chat/base/MsgCellClass.h"
#include "chat/base/SingleChatImageTools.h"
#include "chat/base/ZarvoMsgBaloonBaseCell.h"
#include "chat/base/ZarvoMsgBaloonBaseCellDelegate.h"
#include "chat/base/ZarvoMsgBaseVC.h"
#include "input/bar/IMTextBar.h"
#include "qtsupport/ScreenTest.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewDataSource.h"

#include "base/NotificationCenter.h"

#include <QLabel>

#include <memory>
#include <ostream>

namespace {

// A cell of a fixed bubble size, as a cell class would lay itself out.
class FixedBubbleCell : public ZarvoMsgBaloonBaseCell {
public:
    // These sizes fix every expected frame below. For example, an own bubble on a 320-point row
    // starts at 320 - 5 - 169 = 146.
    static constexpr double kWidth = 169;
    static constexpr double kHeight = 161;

    explicit FixedBubbleCell(const QString& reuseIdentifier) : ZarvoMsgBaloonBaseCell(reuseIdentifier) {
        initBackViewAndHeaderName();
    }
    // A row is the bubble plus 10 points, plus 25 more in chat type 2 for the sender's name. That
    // gives 171 outside groups and 196 in a group, the height the registry test expects.
    static double getCellHeightWihtMessage(const Message&, int32_t chatType) {
        return kHeight + 10 + (chatType == 2 ? 25 : 0);
    }
    // The cell hands the message's facts to the bubble and gives only its size; the base class
    // places the bubble, name, avatar and marks from direction and chat type.
    void refreshUI() override {
        backView()->setMessage(factsOf(*message()));
        setBackViewWithWidth(kWidth, kHeight);
    }
};

// Records every call the cell makes, so the tests can check what was asked and how often. The
// fixed colour answer is the colour the group name label is expected to show.
class RecordingDelegate : public ZarvoMsgBaloonBaseCellDelegate {
public:
    void processEvent(int32_t event, const MessagePtr& message) override { events.push_back(event); }
    uint32_t getColorHex(const std::string& displayName) override {
        askedNames.push_back(displayName);
        return 0x1BA9BA;
    }
    bool onHeaderClickWithUserInfo(const base::Value& info) override {
        headerTaps.push_back(info);
        return true;
    }
    std::vector<int32_t> events;
    std::vector<std::string> askedNames;
    std::vector<base::Value> headerTaps;
};

// The id is built from direction and state, so each combination is a distinct message. All of
// these are text messages (type 10) with the same body.
MessagePtr message(int32_t direction, int32_t state, const std::string& nick = "carol") {
    auto m = std::make_shared<Message>();
    m->setMessageId("M-" + std::to_string(direction) + "-" + std::to_string(state));
    m->messageType = 10;
    m->messageDirection = direction;
    m->messageState = state;
    m->nickName = nick;
    m->message = "body";
    return m;
}

class MessageCellBase : public qttest::ScreenTest {
protected:
    // A cell of the fixed size laid out for a message, shown in a window
    // 320 points wide.
    FixedBubbleCell* layOut(const MessagePtr& m, int32_t chatType) {
        // Each cell gets its own host in a fresh window. setFrameWidth(320), not the widget
        // geometry, is the width the layout uses. settle lets layout and visibility apply before
        // the asserts.
        auto* host = new QWidget(makeWindow());
        host->setGeometry(0, 0, 320, 400);
        auto* cell = new FixedBubbleCell("Cell");
        cell->setParent(host);
        cell->setGeometry(0, 0, 320, 220);
        cell->setFrameWidth(320);
        cell->setChatType(chatType);
        cell->setDelegate(&delegate);
        cell->setMessage(m);
        cell->refreshUI();
        host->show();
        driver.settle();
        return cell;
    }
    RecordingDelegate delegate;
};

// bubble is the expected bubble frame; groupParts says whether the avatar and the name are shown
// and asked for.
struct PlacementCase {
    const char* name;
    int32_t direction;
    int32_t chatType;
    QRectF bubble;
    bool groupParts;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class BubblePlacement : public MessageCellBase, public ::testing::WithParamInterface<PlacementCase> {};

// Only a received row in chat type 2 shows the 50-point avatar at (5, 5) and the 20-point name
// beside it at x = 65. Its bubble moves right of the avatar to x = 55 and below the name to y =
// 30. The name's colour is asked once, with the nick.
TEST_P(BubblePlacement, ThePartsStandWhereTheRowKindPutsThem) {
    const PlacementCase& c = GetParam();
    FixedBubbleCell* cell = layOut(message(c.direction, Message::kSent), c.chatType);
    EXPECT_EQ(toolkit::frame(cell->backView()), c.bubble);
    EXPECT_EQ(cell->nameLabel()->isVisible(), c.groupParts);
    EXPECT_EQ(cell->HeadView()->isVisible(), c.groupParts);
    if (c.groupParts) {
        EXPECT_EQ(toolkit::frame(cell->HeadView()), QRectF(5, 5, 50, 50));
        EXPECT_EQ(toolkit::frame(cell->nameLabel()), QRectF(65, 5, 200, 20));
        EXPECT_EQ(cell->nameLabel()->text(), "carol");
        EXPECT_EQ(delegate.askedNames, std::vector<std::string>{"carol"});
        EXPECT_EQ(cell->nameLabel()->palette().color(QPalette::WindowText), QColor(0x1B, 0xA9, 0xBA));
        EXPECT_EQ(cell->HeadView()->cornerRadius(), 25);
        EXPECT_FALSE(cell->HeadView()->image().isNull());
    } else {
        EXPECT_TRUE(delegate.askedNames.empty());
    }
    // No picture: the bubble draws its shape.
    EXPECT_TRUE(cell->backView()->image().isNull());
}

// Own rows are right-aligned at 146 in every chat type. Received rows outside groups, including
// type 3, sit 5 points from the left edge.
INSTANTIATE_TEST_SUITE_P(
    Rows, BubblePlacement,
    ::testing::Values(PlacementCase{"OwnInAOneToOneChat", 0, 1, QRectF(146, 5, 169, 161), false},
                      PlacementCase{"OwnInAGroup", 0, 2, QRectF(146, 5, 169, 161), false},
                      PlacementCase{"ReceivedInAOneToOneChat", 1, 1, QRectF(5, 5, 169, 161), false},
                      PlacementCase{"ReceivedInAGroup", 1, 2, QRectF(55, 30, 169, 161), true},
                      PlacementCase{"ReceivedAmongSystemNotices", 1, 3, QRectF(5, 5, 169, 161), false}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST_F(MessageCellBase, OwnRowsShowTheirSendStateLeftOfTheBubble) {
    const MessagePtr m = message(0, Message::kSending);
    FixedBubbleCell* cell = layOut(m, 1);
    // The marks sit 30 points left of the bubble, at x = 146 - 30 = 116, with their top at y = 5 +
    // 161 - 35 = 131.
    const QRectF marks(146 - 30, 5 + 161 - 35, 30, 30);
    EXPECT_TRUE(cell->actIndView()->isVisible());
    EXPECT_TRUE(cell->actIndView()->isAnimating());
    EXPECT_EQ(toolkit::frame(cell->actIndView()), marks);
    EXPECT_FALSE(cell->msgSendFailedImageView()->isVisible());

    // The cell holds the same message pointer, so changing its state and calling refreshUI again
    // is enough to move between spinner, failed mark and nothing.
    m->messageState = Message::kFailed;
    cell->refreshUI();
    EXPECT_FALSE(cell->actIndView()->isAnimating());
    EXPECT_FALSE(cell->actIndView()->isVisible());
    EXPECT_TRUE(cell->msgSendFailedImageView()->isVisible());
    EXPECT_EQ(toolkit::frame(cell->msgSendFailedImageView()), marks);

    m->messageState = Message::kSent;
    cell->refreshUI();
    EXPECT_FALSE(cell->actIndView()->isVisible());
    EXPECT_FALSE(cell->msgSendFailedImageView()->isVisible());
}

// In a group chat, every state of a received message leaves both marks hidden.
TEST_F(MessageCellBase, ReceivedRowsNeverShowSendMarks) {
    for (int32_t state : {Message::kReceived, Message::kSending, Message::kFailed, Message::kRead}) {
        FixedBubbleCell* cell = layOut(message(1, state), 2);
        EXPECT_FALSE(cell->actIndView()->isVisible()) << state;
        EXPECT_FALSE(cell->msgSendFailedImageView()->isVisible()) << state;
    }
}

TEST_F(MessageCellBase, TheFailedMarkAsksForAResendOnlyWhileTheMessageFailed) {
    std::vector<std::shared_ptr<void>> resent;
    // The observer is keyed by the fixture and removed at the end, so later tests don't collect
    // notifications.
    base::NotificationCenter::defaultCenter().addObserver(
        ZarvoMsgBaloonBaseCell::kXmppStreamReSendMessage,
        [&](const base::Notification& note) { resent.push_back(note.sender); }, this);
    const MessagePtr m = message(0, Message::kFailed);
    FixedBubbleCell* cell = layOut(m, 1);
    ASSERT_TRUE(driver.tap(cell->msgSendFailedImageView()));
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_EQ(resent[0], m);

    // A message whose state changed since the layout asks nothing.
    m->messageState = Message::kSent;
    cell->tapGesHandle();
    EXPECT_EQ(resent.size(), 1u);
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(MessageCellBase, TheAvatarMentionsItsSenderOnceAndOpensWhatTheScreenWants) {
    std::vector<std::string> mentioned;
    base::NotificationCenter::defaultCenter().addObserver(
        IMTextBar::kATSomeOneNotifacation,
        [&](const base::Notification& note) { mentioned.push_back(note.object.get<std::string>()); }, this);
    FixedBubbleCell* cell = layOut(message(1, Message::kReceived, "dave"), 2);
    // A 1.5-second long press on a received avatar posts one mention carrying the sender's nick.
    ASSERT_TRUE(driver.longPress(cell->HeadView(), 1.5));
    EXPECT_EQ(mentioned, std::vector<std::string>{"dave"});

    // The screen is asked with the sender's row (none known here).
    ASSERT_TRUE(driver.tap(cell->HeadView()));
    ASSERT_EQ(delegate.headerTaps.size(), 1u);
    // No sender row is known here, so the delegate receives a null value.
    EXPECT_TRUE(delegate.headerTaps[0].is_null());
    // An own message's avatar does nothing.
    cell->setMessage(message(0, Message::kSent));
    cell->onHeaderViewClick();
    EXPECT_EQ(delegate.headerTaps.size(), 1u);
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

// A table of rows 200 points high whose third row is a group cell.
class OneCellTable : public toolkit::TableViewDataSource, public toolkit::TableViewDelegate {
public:
    // With three rows of 200, the third row starts at y = 400. Its bubble is therefore reported at
    // 400 + 30 = 430 in content coordinates, not 30 within its row.
    int numberOfRowsInSection(toolkit::TableView&, int) override { return 3; }
    double heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) override { return 200; }
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override {
        auto* cell = new FixedBubbleCell(QString("Cell %1").arg(path.row));
        cell->setFrameWidth(320);
        cell->setChatType(2);
        cell->setMessage(message(1, 0));
        cell->refreshUI();
        // Keeps the third cell so the test can read its bubble frame after the table laid it out.
        if (path.row == 2) third = cell;
        return cell;
    }
    FixedBubbleCell* third = nullptr;
};

TEST_F(MessageCellBase, TheBubblesFrameIsGivenInTheTablesContent) {
    OneCellTable rows;
    auto* table = new toolkit::TableView(makeWindow());
    table->setGeometry(0, 0, 320, 667);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->show();
    table->reloadData();
    driver.settle();
    ASSERT_TRUE(rows.third);
    EXPECT_EQ(rows.third->getCellBackViewFrame(), QRectF(55, 430, 169, 161));
}

// The base class's static height and its refreshUI both throw the named exception. The same holds
// through a descriptor made from the base class's class info.
TEST_F(MessageCellBase, AClassWithoutItsOwnHeightOrLayoutRaisesTheNamedError) {
    Message m;
    try {
        ZarvoMsgBaloonBaseCell::getCellHeightWihtMessage(m, 1);
        FAIL() << "no error";
    } catch (const ZarvoMsgBaloonBaseCell::Exception& e) {
        EXPECT_STREQ(e.name(), "ZarvoMsgBaloonBaseCell Exception");
        EXPECT_STREQ(e.what(), "Class ZarvoMsgBaloonBaseCell \"getCellHeightWihtMessage\" method has not realized ");
    }
    ZarvoMsgBaloonBaseCell cell("Cell");
    cell.setMessage(std::make_shared<Message>());
    EXPECT_THROW(cell.refreshUI(), ZarvoMsgBaloonBaseCell::Exception);
    const auto described = MsgCellClass::drawable(ZarvoMsgBaloonBaseCell::classInfo());
    ASSERT_TRUE(described);
    EXPECT_THROW(described->getCellHeightWihtMessage(m, 1), ZarvoMsgBaloonBaseCell::Exception);
}

TEST_F(MessageCellBase, ImageCellsShareTheirPicturesPerDirection) {
    auto& tools = SingleChatImageTools::shareInstance();
    // The sent background is stretchable with a 20-point left cap, and the received one has a
    // 15-point top cap.
    EXPECT_FALSE(tools.getSentBg().isNull());
    EXPECT_EQ(tools.getSentBg().capInsets().left, 20);
    EXPECT_EQ(tools.getReceivedBg().capInsets().top, 15);
    // Direction 0 and direction 1 return equal pictures held as separate objects. Direction 2
    // returns the direction-1 object, and repeated calls return the same objects. The downloading
    // picture equals the own failed one.
    const QImage& own = tools.getImageDownloadFaildWithDirect(0);
    const QImage& received = tools.getImageDownloadFaildWithDirect(1);
    EXPECT_FALSE(own.isNull());
    EXPECT_NE(&own, &received);
    EXPECT_EQ(own, received);
    EXPECT_EQ(&tools.getImageDownloadFaildWithDirect(2), &received);
    EXPECT_EQ(&tools.getImageDownloadFaildWithDirect(0), &own);
    EXPECT_EQ(tools.getImageDownloading(), own);
}

// A cell class of the chat layer entered after the start-up takes its
// descriptor's place: the registry then makes and sizes real cells.
TEST_F(MessageCellBase, ADescribedCellClassReplacesTheStartUpsDescriptor) {
    // After start-up configuration alone, message type 6 has only a descriptor that can't make or
    // size cells.
    Zarvo::shareInstance().initConfiguration();
    auto& registry = ZarvoMessageManager::shareInstance();
    EXPECT_FALSE(MsgCellClass::drawable(registry.getRegisterMsgCellClassForMessageType(6)));

    // Once the chat layer's classes are entered, adding a described class named "GroupTopicCell"
    // makes the registry's type-6 lookup return it. Height 196 is 161 + 10 + 25 for chat type 2.
    ChatCellCatalog::enterAll();
    const auto topic = MsgCellClass::describe<FixedBubbleCell>("GroupTopicCell");
    ClassCatalog::shared().add(topic);
    const auto drawable = MsgCellClass::drawable(registry.getRegisterMsgCellClassForMessageType(6));
    ASSERT_EQ(drawable, topic);
    Message m;
    EXPECT_EQ(drawable->getCellHeightWihtMessage(m, 2), 196);
    // makeCell builds the concrete cell class with the given reuse identifier, and the test takes
    // ownership of it.
    std::unique_ptr<ZarvoMsgBaloonBaseCell> cell(drawable->makeCell("Cell 6 0"));
    ASSERT_TRUE(dynamic_cast<FixedBubbleCell*>(cell.get()));
    EXPECT_EQ(cell->reuseIdentifier(), "Cell 6 0");
    // Every other type keeps its descriptor, and the registry keeps all 18.
    EXPECT_EQ(registry.getSupportMsgTypeList().size(), 18u);

    // Screen classes are checked against the message-screen base.
    registry.registerMsgVCClass(ZarvoMsgBaloonBaseCell::classInfo(), 16);
    EXPECT_EQ(registry.getRegisterMsgVCClassForMessageType(16), nullptr);
    registry.registerMsgVCClass(ZarvoMsgBaseVC::classInfo(), 16);
    EXPECT_EQ(registry.getRegisterMsgVCClassForMessageType(16), ZarvoMsgBaseVC::classInfo());
}

}  // namespace
