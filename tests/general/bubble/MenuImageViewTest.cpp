// The bubble's long-press menu: entries per message kind, the withdraw
// rule, choosing entries, cancelling; and the bubble's shape.
#include "general/bubble/MenuImageView.h"

#include "base/VirtualClock.h"
#include "general/bubble/BubbleMenuLists.h"
#include "general/bubble/ChatBubbleView.h"
#include "general/bubble/EditMenu.h"
#include "general/markup/ChatFontSize.h"
#include "general/markup/MarkupScreenTest.h"
#include "toolkit/core/Frame.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// Stands for a message cell: copies on 0, hands the rest on.
struct RecordingCell : MenuImageViewDelegate {
    // Set by the fixture's bubble helper to the newest view, so a copy always takes the text of
    // the last bubble made.
    MenuImageView* bubble = nullptr;
    // Every type received, in order; tests clear it between choices.
    std::vector<int> actions;
    // Records the type and, for kCopy alone, puts the bubble's text on the clipboard; other types
    // are only recorded.
    void onMenuActionWithType(int type) override
    {
        actions.push_back(type);
        if (type == MenuImageView::kCopy) {
            bubble->setClipboardWitxthText(bubble->text());
        }
    }
};

// Messages are dated against the virtual clock, and each bubble is a child of host_ that reports
// to one shared recording cell.
class MenuImageViewTest : public markuptest::MarkupScreenTest {
protected:
    // age is in seconds before clock->now(); a negative age dates the message in the future.
    MessageFacts message(const std::string& from, double age, int32_t direction = 0)
    {
        MessageFacts m;
        m.messageId = "M1";
        m.message = "hello there";
        m.from = from;
        m.messageDirection = direction;
        // The cast to int64 drops any fraction of a second.
        m.messageDate = static_cast<int64_t>(clock->now() - age);
        return m;
    }
    // Own messages carry the session's jid with direction 0, received ones another address with
    // direction 1; both default to 30 s old.
    MessageFacts own(double age = 30) { return message(env_->session->jid, age); }
    MessageFacts received(double age = 30) { return message("bob@zarvo.example", age, 1); }

    // std::nullopt means no list at all, which differs from an empty list; own bubbles go at x 200
    // and received ones at x 5.
    MenuImageView* bubble(const MessageFacts& m, std::optional<std::vector<int>> list, double y = 100)
    {
        auto* view = new MenuImageView(host_);
        view->setMessage(m);
        view->setText(QString::fromStdString(m.message));
        view->setMenuActionTypeList(std::move(list));
        view->setFrame(QRectF(m.messageDirection == 0 ? 200 : 5, y, 160, 40));
        view->show();
        // Repointing the cell here keeps copy aimed at the newest bubble.
        cell_.bubble = view;
        view->setDelegate(&cell_);
        // Lets layout and show events run so the long press lands on a placed, visible widget.
        qttest::ScreenDriver::settle();
        return view;
    }
    // The entries a long press shows; nothing when no menu opens.
    std::optional<QStringList> longPress(MenuImageView* view)
    {
        // The menu is a shared singleton, so its visibility after the press shows whether any menu
        // is open, not only one opened by this press.
        driver.longPress(view);
        if (!EditMenu::shared().isMenuVisible()) {
            return std::nullopt;
        }
        return EditMenu::shared().titles();
    }

    RecordingCell cell_;
};

using Titles = std::optional<QStringList>;

// For each cell kind, BubbleMenuLists supplies the list and the canShowMenu flag; highlighted
// records whether the press highlights the bubble even when no menu opens.
TEST_F(MenuImageViewTest, EntriesPerMessageKind)
{
    using Cell = BubbleMenuLists::Cell;
    struct Case {
        const char* name;
        Cell cell;
        bool textHasImages;
        bool mine;
        Titles titles;
        bool highlighted;
    };
    // Withdraw (撤回) shows only for own messages, a received group text gets reply (回复) instead,
    // and favourite (收藏) is added when the text has images. Burn after reading and window shake
    // neither open a menu nor highlight, while an empty list or no list still highlight.
    const Case cases[] = {
        {"file, video, code snippet", Cell::Base, false, true, QStringList{"拷贝", "删除", "撤回", "转发"}, true},
        {"text", Cell::Text, false, true, QStringList{"拷贝", "删除", "撤回", "转发"}, true},
        {"text with a picture", Cell::Text, true, true, QStringList{"拷贝", "删除", "撤回", "转发", "收藏"}, true},
        {"group text of another member", Cell::GroupTextReceived, true, false,
         QStringList{"拷贝", "删除", "转发", "回复", "收藏"}, true},
        {"own group text", Cell::GroupTextOwn, false, true, QStringList{"拷贝", "删除", "撤回", "转发"}, true},
        {"voice", Cell::Voice, false, true, QStringList{"删除", "撤回", "转发"}, true},
        {"received voice", Cell::Voice, false, false, QStringList{"删除", "转发"}, true},
        {"burn after reading", Cell::BurnAfterRead, false, true, std::nullopt, false},
        {"window shake", Cell::WindowShake, false, true, std::nullopt, false},
        {"red packet: empty list", Cell::PaymentRequest, false, true, std::nullopt, true},
        {"image: no list", Cell::WithoutList, false, true, std::nullopt, true},
        {"tablet text", Cell::TabletText, false, true, QStringList{"拷贝", "删除", "撤回", "转发"}, true},
    };
    // Steps of 45 keep each 40-high bubble clear of the previous one, so each press hits only its
    // own bubble.
    double y = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BubbleMenu menu = BubbleMenuLists::forCell(c.cell, c.textHasImages);
        MenuImageView* view = bubble(c.mine ? own() : received(), menu.list, y);
        // Set after the helper, which leaves canShowMenu untouched.
        view->setCanShowMenu(menu.canShowMenu);
        EXPECT_EQ(longPress(view), c.titles);
        EXPECT_EQ(view->isHighlighted(), c.highlighted);
        // cancelHighlighted is static and clears whichever bubble is highlighted, so each case
        // starts with none.
        MenuImageView::cancelHighlighted();
        EXPECT_FALSE(view->isHighlighted());
        y += 45;
    }
}

// Text (type 1) splits by chatType and direction: chatType 1 gives Text, and chatType 2 gives
// GroupTextOwn for direction 0 and GroupTextReceived for 1. Types 512 and 513 are both
// PaymentRequest; 3, 16, 256 and 8192 map to WithoutList; 5, 32 and 64 to Base.
TEST(BubbleMenuListsTest, CellOfEachMessageType)
{
    using Cell = BubbleMenuLists::Cell;
    struct Case {
        int type, direction, chatType;
        Cell cell;
    };
    const Case cases[] = {
        {1, 0, 1, Cell::Text},       {1, 1, 2, Cell::GroupTextReceived}, {1, 0, 2, Cell::GroupTextOwn},
        {2, 1, 1, Cell::Voice},      {3, 1, 1, Cell::WithoutList},       {5, 0, 1, Cell::Base},
        {32, 0, 1, Cell::Base},      {64, 0, 1, Cell::Base},             {10, 0, 1, Cell::WindowShake},
        {16, 0, 1, Cell::WithoutList}, {128, 0, 1, Cell::BurnAfterRead}, {256, 0, 1, Cell::WithoutList},
        {512, 0, 1, Cell::PaymentRequest}, {513, 1, 1, Cell::PaymentRequest}, {8192, 0, 1, Cell::WithoutList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(BubbleMenuLists::cellFor(c.type, c.direction, c.chatType), c.cell);
    }
}

// The sender must match the own jid exactly, case included, or the own display name. An age of up
// to 120 s passes, 120 itself too, as does any future date; an empty sender never passes.
TEST_F(MenuImageViewTest, WithdrawOnlyForOwnRecentMessages)
{
    struct Case {
        const char* name;
        std::string from;
        double age;
        bool withdraw;
    };
    const std::string jid = env_->session->jid;
    const Case cases[] = {
        {"own, 119 s old", jid, 119, true},
        {"own, exactly 120 s old", jid, 120, true},
        {"own, 121 s old", jid, 121, false},
        {"own, dated in the future", jid, -300, true},
        {"received, just now", "bob@zarvo.example", 0, false},
        {"group message under the own name", "Alice Liu", 10, true},
        {"jid in other case", "ALICE@zarvo.example", 10, false},
        {"no sender", "", 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MenuImageView::withdrawRuleHolds(message(c.from, c.age)), c.withdraw);
    }
    // With no own row, only the jid can match.
    env_->session->ownRow = nullptr;  // no own row: the name no longer counts
    EXPECT_FALSE(MenuImageView::withdrawRuleHolds(message("Alice Liu", 10)));
    EXPECT_TRUE(MenuImageView::withdrawRuleHolds(message(jid, 10)));
}

// The rule is checked when the menu opens; an entry shown at 100 s old can still be chosen at 160
// s.
TEST_F(MenuImageViewTest, OpenMenuKeepsItsWithdrawEntry)
{
    MenuImageView* view = bubble(own(100), std::vector<int>{0, 4});
    EXPECT_EQ(longPress(view), (Titles{QStringList{"拷贝", "撤回"}}));
    clock->advance(60);  // past the two minutes while the menu is open
    ASSERT_TRUE(EditMenu::shared().choose("撤回"));
    EXPECT_EQ(cell_.actions, std::vector<int>{MenuImageView::kWithdraw});
}

TEST_F(MenuImageViewTest, UnknownNumbersAndOrder)
{
    // None of 2, 5 or 6 yields an entry for this own message, so no menu opens, yet the bubble
    // still highlights and becomes first responder.
    MenuImageView* view = bubble(own(), std::vector<int>{2, 5, 6});
    EXPECT_EQ(longPress(view), std::nullopt);
    EXPECT_TRUE(view->isHighlighted());  // until something resigns it
    EXPECT_TRUE(view->isFirstResponder());
    MenuImageView::cancelHighlighted();

    view->setMenuActionTypeList(std::vector<int>{8, 0, 99});
    // 99 is dropped, and the rest keep the list's order: 8 (收藏) before 0 (拷贝).
    EXPECT_EQ(longPress(view), (Titles{QStringList{"收藏", "拷贝"}}));
}

TEST_F(MenuImageViewTest, SecondLongPressAndDisabledMenu)
{
    MenuImageView* view = bubble(own(), std::vector<int>{0, 3});
    EXPECT_EQ(longPress(view), (Titles{QStringList{"拷贝", "删除"}}));
    view->setMenuActionTypeList(std::vector<int>{1});
    // A press while the menu is open does not rebuild it, so the new list {1} is not shown.
    EXPECT_EQ(longPress(view), (Titles{QStringList{"拷贝", "删除"}}));  // the open menu stays

    MenuImageView::cancelHighlighted();
    view->setCanShowMenu(false);
    // With showing disabled, a press neither opens a menu nor makes the bubble first responder.
    EXPECT_EQ(longPress(view), std::nullopt);
    EXPECT_FALSE(view->isFirstResponder());
}

// Each entry is clicked with a real mouse click; the cell receives its number (拷贝 0, 转发 1, 撤回 4,
// 删除 3), and the menu closes and the highlight clears each time.
TEST_F(MenuImageViewTest, ChosenEntriesReachTheCell)
{
    QGuiApplication::clipboard()->setText("before");
    MenuImageView* view = bubble(own(), std::vector<int>{0, 3, 4, 1});
    const struct {
        const char* title;
        int action;
    } entries[] = {{"拷贝", 0}, {"转发", 1}, {"撤回", 4}, {"删除", 3}};
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.title);
        cell_.actions.clear();
        ASSERT_TRUE(longPress(view));
        // Click the entry in the shown menu.
        QMenu* menu = EditMenu::shared().menu();
        // Keeps the last action with the title; the titles here are distinct.
        QAction* action = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->text() == entry.title) action = a;
        }
        ASSERT_NE(action, nullptr);
        // actionGeometry is in the menu's own coordinates, as mouseClick expects.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        qttest::ScreenDriver::settle();
        EXPECT_EQ(cell_.actions, std::vector<int>{entry.action});
        EXPECT_FALSE(EditMenu::shared().isMenuVisible());
        EXPECT_FALSE(view->isHighlighted());
    }
    // "before" was replaced by the copy step through RecordingCell.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello there");

    // Without a delegate a choice only closes the menu.
    view->setDelegate(nullptr);
    cell_.actions.clear();
    ASSERT_TRUE(longPress(view));
    // choose reports success even with no delegate; nothing is recorded and the bubble stops being
    // first responder.
    EXPECT_TRUE(EditMenu::shared().choose("删除"));
    EXPECT_TRUE(cell_.actions.empty());
    EXPECT_FALSE(view->isFirstResponder());
}

// The menu opens at the bubble but never reaches past the window, even for
// a wide menu over a bubble at the window's right or bottom edge.
TEST_F(MenuImageViewTest, TheMenuStaysInsideTheWindow)
{
    // All nine numbers give the longest list, and so the widest menu.
    const std::vector<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (const QPointF at : {QPointF(200, 100), QPointF(330, 100), QPointF(200, 600)}) {
        // Joins x and y into one number for the trace: (330, 100) shows as 330100.
        SCOPED_TRACE(at.x() * 1000 + at.y());
        MenuImageView* view = bubble(own(), all, at.y());
        // Shrinks the bubble to 40×40 at the chosen point after the helper placed it.
        toolkit::setFrame(view, at.x(), at.y(), 40, 40);
        ASSERT_TRUE(longPress(view));
        const QRect menu = EditMenu::shared().menu()->geometry();
        const QRect window = host_->window()->geometry();
        EXPECT_TRUE(window.contains(menu)) << "menu " << menu.x() << "," << menu.y() << " " << menu.width() << "x"
                                           << menu.height();
        // The menu's top stays within one menu height of the bubble's top on screen.
        EXPECT_LE(std::abs(menu.top() - view->mapToGlobal(QPoint()).y()), menu.height())
            << "the menu stays by its bubble";
        MenuImageView::cancelHighlighted();
        // Deleting each bubble leaves the next press with only the new one.
        delete view;
    }
}

// A tall bubble whose top is scrolled out of its list opens the menu at the
// part still shown, not at the window's top edge.
TEST_F(MenuImageViewTest, TheMenuOpensAtTheShownPartOfABubbleScrolledHalfOff)
{
    // The list spans y 120 to 420 in host_, and the bubble inside it runs from -150 to 100, so
    // only its lower 100 pixels show.
    auto* list = new QWidget(host_);
    list->setGeometry(0, 120, 375, 300);
    list->show();
    MenuImageView* view = bubble(own(), std::vector<int>{0, 1}, 0);
    // A widget that changes parent becomes hidden in Qt, hence the show() after the frame is set.
    view->setParent(list);
    toolkit::setFrame(view, 200, -150, 160, 250);
    view->show();
    qttest::ScreenDriver::settle();
    const int listTop = list->mapToGlobal(QPoint()).y();
    // Pressed on its shown lower part.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(80, 200));
    // Holding 0.6 s of virtual time between press and release makes this a long press; the press
    // point (80, 200) lies in the shown part.
    driver.advance(0.6);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(80, 200));
    qttest::ScreenDriver::settle();
    ASSERT_TRUE(EditMenu::shared().isMenuVisible());
    const QRect menu = EditMenu::shared().menu()->geometry();
    // The menu opens within 10 pixels below the list's top, where the shown part begins.
    EXPECT_GE(menu.top(), listTop);
    EXPECT_LE(menu.top(), listTop + 10);
    EXPECT_GE(menu.left(), view->mapToGlobal(QPoint()).x());
    MenuImageView::cancelHighlighted();
    delete list;
}

TEST_F(MenuImageViewTest, OneBubbleAtATimeAndCancelling)
{
    MenuImageView* first = bubble(own(), std::vector<int>{0});
    MenuImageView* second = bubble(received(), std::vector<int>{3}, 200);
    // Pressing the second bubble moves the highlight from the first bubble to the second and its
    // shape.
    ASSERT_TRUE(longPress(first));
    EXPECT_EQ(longPress(second), (Titles{QStringList{"删除"}}));
    EXPECT_FALSE(first->isHighlighted());
    EXPECT_TRUE(second->isHighlighted());
    EXPECT_TRUE(second->bubbleView()->isHighlighted());

    // Closes the menu, clears the highlight and leaves no first responder.
    MenuImageView::cancelHighlighted();
    EXPECT_FALSE(EditMenu::shared().isMenuVisible());
    EXPECT_FALSE(second->isHighlighted());
    EXPECT_EQ(MenuImageView::firstResponder(), nullptr);

    // A bubble that goes away takes its shape and its observer along.
    QPointer<ChatBubbleView> shape = second->bubbleView();
    ASSERT_TRUE(longPress(second));
    // Deleting the highlighted bubble destroys its shape, which nulls the QPointer, and closes the
    // menu.
    delete second;
    EXPECT_TRUE(shape.isNull());
    EXPECT_FALSE(EditMenu::shared().isMenuVisible());
    MenuImageView::cancelHighlighted();
}

// The expected radii fit the font size plus 4, held to half the bubble's height: 16 in a 36-high
// bubble gives 18, and 18 in a 100-high one gives 22. The ear spans y from radius to twice the
// radius, and its tip lies radius − 10 past the frame on the sender's side.
TEST_F(MenuImageViewTest, ShapeFollowsDirectionFontAndColours)
{
    markuptest::setChatColours(0x3CC97C, 0, 0xFFFFFF, 0);
    ChatFontSize::setSource([] { return 16.0; });
    MenuImageView* theirs = bubble(received(), std::nullopt, 100);
    theirs->setFrame(QRectF(20, 100, 120, 36));
    const ChatBubbleView* shape = theirs->bubbleView();
    EXPECT_EQ(shape->frame(), QRectF(0, 0, 120, 36));
    EXPECT_EQ(shape->fillColor(), QColor(0xFF, 0xFF, 0xFF));
    // 16 + 4 is 20, held to 36 / 2 = 18.
    EXPECT_DOUBLE_EQ(shape->radius(), 18);
    // Body from 10 to 120, the ear's tip at (-8, 36), flush with the bottom.
    const QRectF bounds = shape->outline().boundingRect();
    EXPECT_NEAR(bounds.left(), -8, 0.01);
    EXPECT_NEAR(bounds.right(), 120, 0.01);
    EXPECT_NEAR(bounds.bottom(), 36, 0.01);
    // x 0 lies left of the body's edge at 10, so only the ear covers it.
    EXPECT_TRUE(shape->outline().contains(QPointF(0, 35)));      // in the ear
    EXPECT_FALSE(shape->outline().contains(QPointF(0, 17)));     // above it
    // The shape is drawn by the bubble's parent so the ear is not cut off.
    EXPECT_EQ(shape->host(), host_);
    EXPECT_LE(shape->area().left(), 20 - 8);

    ChatFontSize::setSource([] { return 18.0; });
    MenuImageView* mine = bubble(own(), std::nullopt, 200);
    mine->setFrame(QRectF(100, 200, 200, 100));
    const ChatBubbleView* ownShape = mine->bubbleView();
    EXPECT_EQ(ownShape->fillColor(), QColor(0x3C, 0xC9, 0x7C));
    EXPECT_DOUBLE_EQ(ownShape->radius(), 22);
    const QPainterPath& path = ownShape->outline();
    // 200 + 22 − 10 = 212; the ear spans y 22 to 44, so 43 is inside it and 44.5 below.
    EXPECT_NEAR(path.boundingRect().right(), 212, 0.01);
    EXPECT_NEAR(path.boundingRect().left(), 0, 0.01);
    EXPECT_TRUE(path.contains(QPointF(200, 43)));       // in the ear
    EXPECT_FALSE(path.contains(QPointF(205, 23)));      // inside the ear's curve
    EXPECT_TRUE(path.contains(QPointF(189.5, 60)));     // the straight right edge
    EXPECT_FALSE(path.contains(QPointF(190.5, 60)));
    EXPECT_FALSE(path.contains(QPointF(190.5, 44.5)));  // below the ear
    // Restores the default font source for later tests.
    ChatFontSize::setSource(nullptr);
}

// Setting the same frame again must still reshape when the font or side has changed; the second
// setFrame at 16 checks that a repeat keeps the shape.
TEST_F(MenuImageViewTest, LaidOutAgainAtTheSameSizeTheShapeStillFollowsFontAndSide)
{
    ChatFontSize::setSource([] { return 16.0; });
    MenuImageView* view = bubble(received(), std::nullopt, 100);
    const QRectF frame(20, 100, 200, 100);
    view->setFrame(frame);
    const ChatBubbleView* shape = view->bubbleView();
    EXPECT_NEAR(shape->outline().boundingRect().left(), -10, 0.01);  // the ear's tip, radius 20
    view->setFrame(frame);
    EXPECT_NEAR(shape->outline().boundingRect().left(), -10, 0.01);

    ChatFontSize::setSource([] { return 18.0; });
    view->setFrame(frame);
    EXPECT_NEAR(shape->outline().boundingRect().left(), -12, 0.01);  // radius 22

    // An own message moves the ear to the right: left 0 and right 200 + 22 − 10.
    view->setMessage(own());
    view->setFrame(frame);
    EXPECT_NEAR(shape->outline().boundingRect().left(), 0, 0.01);
    EXPECT_NEAR(shape->outline().boundingRect().right(), 212, 0.01);  // the ear on the right
    ChatFontSize::setSource(nullptr);
}

TEST_F(MenuImageViewTest, AnImageHidesTheShape)
{
    MenuImageView* view = bubble(received(), std::nullopt);
    ChatBubbleView* shape = view->bubbleView();
    ASSERT_TRUE(shape->hasMask());
    // An image drops the shape's mask and hides it.
    view->setImage(markuptest::solid(20, 20));
    EXPECT_FALSE(shape->hasMask());
    EXPECT_FALSE(shape->isVisible());
    view->setMessage(own());
    // Clearing the image restores mask and visibility, reshapes for the own message set meanwhile,
    // and reuses the same shape object.
    view->setImage(QImage());
    EXPECT_TRUE(shape->hasMask());
    EXPECT_TRUE(shape->isVisible());
    EXPECT_EQ(shape->direction(), 0u);  // reshaped for the new message
    EXPECT_EQ(view->bubbleView(), shape);
}

TEST_F(MenuImageViewTest, TheEarIsPaintedPastTheBubbleAndRepaintedWithIt)
{
    markuptest::setChatColours(0x3CC97C, 0, 0xFFFFFF, 0);
    // Font 30 gives radius 34, large enough for an ear that clearly lies past the bubble.
    ChatFontSize::setSource([] { return 30.0; });
    // What the window shows: its backing store, with only what was repainted.
    auto shown = [&](QPointF inHost) {
        qttest::ScreenDriver::settle();
        // Grabbing the window reads only what was actually repainted, so a stale ear would still
        // show.
        const QImage screen = window_->screen()->grabWindow(window_->winId()).toImage();
        return screen.pixelColor(host_->mapTo(window_, inHost.toPoint()));
    };
    const QColor green(0x3C, 0xC9, 0x7C);
    MenuImageView* mine = bubble(own(), std::nullopt);
    mine->setFrame(QRectF(100, 100, 200, 100));
    // Radius 34: the ear runs from 190 to 224 across, 34 to 68 down; the
    // points are past the bubble's right edge (200).
    const QPointF ear(301, 167);
    const QPointF aboveEar(301, 110);
    const QColor ground = shown(aboveEar);
    EXPECT_NE(ground, green);
    EXPECT_EQ(shown(ear), green);

    // Becoming first responder dims the ear's colour, and the background beside it stays
    // unchanged.
    ASSERT_TRUE(mine->becomeFirstResponder());
    const QColor dimmed = shown(ear);
    EXPECT_LT(dimmed.green(), green.green());
    EXPECT_EQ(shown(aboveEar), ground);
    mine->resignFirstResponder();
    EXPECT_EQ(shown(ear), green);

    // Hiding the bubble must also repaint the ear's area outside it.
    mine->hide();
    EXPECT_EQ(shown(ear), ground);
    mine->show();
    EXPECT_EQ(shown(ear), green);

    // Moved, the ear leaves its old place.
    mine->setFrame(QRectF(100, 300, 200, 100));
    EXPECT_EQ(shown(ear), ground);
    EXPECT_EQ(shown(ear + QPointF(0, 200)), green);

    // Gone with the bubble's image, back without it.
    mine->setImage(markuptest::solid(20, 20));
    EXPECT_EQ(shown(ear + QPointF(0, 200)), ground);
    mine->setImage(QImage());
    EXPECT_EQ(shown(ear + QPointF(0, 200)), green);
    // Restores the default font source.
    ChatFontSize::setSource(nullptr);
}

}  // namespace
