/*
 * Tests the toolkit's screen stack: navigation pushes and pops, the navigation bar and its items,
 * tab switching, modal presentation and dismissal, focus handover, replacing the root, and what
 * happens when a window or screen is deleted during an animation. LoggingScreen appends
 * "name:event" entries for each lifecycle call and for its destruction to the fixture's log, and
 * takeLog empties the log, so each expectation sees only the events since the last take, in their
 * exact order. Animations run on the test clock through driver.advance, which lets a test look at
 * the state halfway and after; settle delivers pending events. EventCounter counts chosen Qt
 * events, and PlacesAWidgetWhenHidden records whether its window was still whole when it was
 * hidden.
 */
#include "EditedFields.h"
#include "EventCounter.h"
#include "qtsupport/ScreenTest.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/drawing/WidgetSnapshot.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationBar.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"
#include "toolkit/screens/TabBarController.h"
#include "toolkit/screens/TabBarItem.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

using toolkit::NavigationController;
using toolkit::TabBarController;
using toolkit::ViewController;
using toolkittest::EventCounter;

namespace {

// A screen that writes its lifecycle into a shared log: "name:event".
class LoggingScreen : public ViewController {
public:
    // The title is the name, so the navigation bar shows it.
    LoggingScreen(const QString& name, QStringList* log) : name_(name), log_(log) {
        setTitle(name);
    }
    // The "gone" entry shows when, and in what order, screens are deleted.
    ~LoggingScreen() override { log_->push_back(name_ + ":gone"); }

protected:
    void viewDidLoad() override { log_->push_back(name_ + ":load"); }
    void viewWillAppear(bool) override { log_->push_back(name_ + ":willAppear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + ":didAppear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + ":willDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + ":didDisappear"); }

private:
    QString name_;
    QStringList* log_;
};

// A widget that, on being hidden, places a new widget in its parent, the way
// a list lays out more rows when its header goes. It logs whether its window
// was still whole then.
class PlacesAWidgetWhenHidden : public QWidget {
public:
    PlacesAWidgetWhenHidden(QWidget* parent, QStringList* log) : QWidget(parent), log_(log) {}

protected:
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        // window() is still a toolkit::Window only while the window is whole, so the entry tells
        // which case the hide came in.
        log_->push_back(qobject_cast<toolkit::Window*>(window()) ? "child:hidden" : "child:hiddenInBrokenWindow");
        (new QWidget)->setParent(parentWidget());
    }

private:
    QStringList* log_;
};

// The fixture adds the shared log; takeLog swaps it out, leaving it empty.
class ScreensTest : public qttest::ScreenTest {
protected:
    QStringList takeLog() {
        QStringList out;
        out.swap(log);
        return out;
    }
    QStringList log;
};

// Push and pop, animated, checked step by step against the log, the bar and the geometry.
TEST_F(ScreensTest, PushAndPopTellTheScreensInOrderAndTheBarFollowsTheTopScreen) {
    auto* window = makeWindow();
    auto* root = new LoggingScreen("会话", &log);
    auto* nav = new NavigationController(root);
    window->setRootViewController(nav);
    driver.settle();
    // The first screen loads and appears without animation once the window settles.
    EXPECT_EQ(takeLog(), (QStringList{"会话:load", "会话:willAppear", "会话:didAppear"}));
    EXPECT_EQ(nav->navigationBar()->title(), "会话");
    EXPECT_FALSE(nav->navigationBar()->isBackButtonShown());

    QPointer<LoggingScreen> detail = new LoggingScreen("详情", &log);
    nav->pushViewController(detail, true);
    // The stack and the bar change at once; the did-calls wait for the slide.
    EXPECT_EQ(nav->topViewController(), detail);
    EXPECT_EQ(detail->navigationController(), nav);
    EXPECT_EQ(nav->navigationBar()->title(), "详情");
    // The new screen loads before the old one is told it will disappear.
    EXPECT_EQ(takeLog(), (QStringList{"详情:load", "会话:willDisappear", "详情:willAppear"}));
    driver.advance(NavigationController::kTransitionDuration);
    EXPECT_EQ(takeLog(), (QStringList{"会话:didDisappear", "详情:didAppear"}));
    EXPECT_TRUE(driver.isShown(detail));
    EXPECT_FALSE(root->isVisible());
    // A 375x667 window with the screen below a 64-point top area.
    EXPECT_EQ(detail->geometry(), QRect(0, 64, 375, 667 - 64));

    ASSERT_TRUE(driver.tap("backButton"));
    // The tap pops at once: the stack shrinks before the slide ends.
    EXPECT_EQ(nav->viewControllers(), QList<ViewController*>{root});
    EXPECT_EQ(takeLog(), (QStringList{"详情:willDisappear", "会话:willAppear"}));
    driver.advance(NavigationController::kTransitionDuration);
    // The popped screen is deleted only after its didDisappear, since nothing keeps it.
    EXPECT_EQ(takeLog(), (QStringList{"详情:didDisappear", "会话:didAppear", "详情:gone"}));
    // A null QPointer confirms the popped screen was deleted.
    EXPECT_TRUE(detail.isNull());
    EXPECT_EQ(nav->navigationBar()->title(), "会话");
    EXPECT_FALSE(nav->navigationBar()->isBackButtonShown());
}

TEST_F(ScreensTest, AScreenShownWithoutASlideLeavesNoDeferredUpdateBehindTheComingPaint) {
    auto* window = makeWindow();
    auto* root = new LoggingScreen("会话", &log);
    auto* nav = new NavigationController(root);
    window->setRootViewController(nav);
    driver.settle();
    // Each screen has a part of its own, as a list or an input bar has.
    auto* rootPart = new QLabel("会话列表", root);
    rootPart->show();
    auto* detail = new LoggingScreen("详情", &log);
    auto* detailPart = new QLabel("消息", detail);
    driver.settle();
    // Qt defers the update of each widget it shows to a posted event. When
    // the window's paint is queued already, that event comes round after the
    // paint and the screen is painted a second time: nothing of the screen
    // shown may be left deferred.
    const std::vector<std::tuple<const char*, QWidget*, std::function<void()>>> changes = {
        {"push", detailPart, [&] { nav->pushViewController(detail, false); }},
        {"pop", rootPart, [&] { nav->popViewControllerAnimated(false); }},
    };
    for (const auto& [name, part, change] : changes) {
        SCOPED_TRACE(name);
        change();
        EXPECT_TRUE(part->isVisible());
        // Installed on the application, the counter sees every UpdateLater event delivered in the
        // next call.
        EventCounter deferred(QEvent::UpdateLater);
        qApp->installEventFilter(&deferred);
        // Delivers only pending UpdateLater events; none may be left, so every widget of the
        // screen just shown was updated already.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
        qApp->removeEventFilter(&deferred);
        EXPECT_EQ(deferred.count, 0);
        // Lets everything finish before the next change.
        driver.settle();
    }
}

// A 320-point title view would cover most of the bar; taps at where the back button and right item
// are drawn must still reach them.
TEST_F(ScreensTest, AWideTitleViewLeavesTheBackButtonAndTheBarItemsTheirTaps) {
    auto* window = makeWindow();
    auto* nav = new NavigationController(new LoggingScreen("会话", &log));
    window->setRootViewController(nav);
    auto* detail = new LoggingScreen("详情", &log);
    auto* titleView = new QWidget;
    titleView->setFixedSize(320, 44);
    detail->navigationItem()->setTitleView(titleView);
    int rightTaps = 0;
    auto* right = new toolkit::BarButtonItem(QStringLiteral("资料"), [&rightTaps] { ++rightTaps; });
    right->setObjectName("rightItem");
    detail->navigationItem()->setRightBarButtonItem(right);
    nav->pushViewController(detail, false);
    driver.settle();

    // Taps where a person sees the items, not sent to the items themselves.
    auto centreOf = [window](const char* name) {
        auto* item = window->findChild<QWidget*>(name);
        return item ? item->mapTo(window, item->rect().center()) : QPoint(-1, -1);
    };
    ASSERT_TRUE(driver.tapAt(window, centreOf("rightItem")));
    EXPECT_EQ(rightTaps, 1);
    ASSERT_TRUE(driver.tapAt(window, centreOf("backButton")));
    // The back tap popped the detail screen.
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

// A title longer than the room between the items shows cut short with an
// ellipsis, never clipped at its label's edges; the bar still tells it whole.
TEST_F(ScreensTest, ALongTitleEndsInAnEllipsisBetweenTheItems) {
    auto* window = makeWindow();
    auto* nav = new NavigationController(new LoggingScreen("会话", &log));
    window->setRootViewController(nav);
    const QString longTitle = QString::fromUtf8("这是一个非常非常长的网页标题，用来看导航栏里的标题会不会盖住返回按钮");
    auto* detail = new LoggingScreen(longTitle, &log);
    detail->navigationItem()->setRightBarButtonItem(new toolkit::BarButtonItem(QStringLiteral("资料"), [] {}));
    nav->pushViewController(detail, false);
    driver.settle();

    EXPECT_EQ(nav->navigationBar()->title(), longTitle);
    auto* label = window->findChild<QLabel*>("navigationTitle");
    ASSERT_TRUE(label);
    // U+2026 is the horizontal ellipsis.
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    // clippedTexts lists texts cut off at the edge of their label; it must be empty.
    EXPECT_TRUE(driver.clippedTexts().isEmpty()) << driver.clippedTexts().join("\n").toStdString();
    qttest::ScreenDriver::savePng(window, "navigation-bar-long-title");

    // A title that fits shows whole.
    detail->setTitle(QStringLiteral("短标题"));
    driver.settle();
    EXPECT_EQ(label->text(), QStringLiteral("短标题"));
}

// The status bar repaints only when the minute turns, and stops its minute call while the window
// is hidden.
TEST_F(ScreensTest, TheStatusBarClockIsDrawnAgainWhenTheMinuteTurns) {
    auto* window = makeWindow();
    window->setRootViewController(new LoggingScreen("会话", &log));
    driver.settle();
    auto* statusBar = window->findChild<QWidget*>("statusBar");
    ASSERT_NE(statusBar, nullptr);
    EventCounter counter(QEvent::Paint);
    statusBar->installEventFilter(&counter);
    // now is the test clock in seconds. With now at 125 the next minute is 180, so toNextMinute is
    // 55; the first advance of 27.5 stays inside the minute and the second, of 28, passes 180 by
    // half a second.
    const double now = toolkit::DelayedCalls::now();
    const double toNextMinute = (std::floor(now / 60) + 1) * 60 - now;
    driver.advance(toNextMinute / 2);
    EXPECT_EQ(counter.count, 0) << "nothing to draw within the minute";
    driver.advance(toNextMinute / 2 + 0.5);
    EXPECT_GE(counter.count, 1) << "the new minute is drawn";
    const int afterFirst = counter.count;
    driver.advance(60);
    EXPECT_GT(counter.count, afterFirst) << "and the one after";
    // A hidden window keeps no minute call running.
    window->hide();
    driver.settle();
    const int hidden = counter.count;
    driver.advance(120);
    // No paints in 120 seconds while the window is hidden.
    EXPECT_EQ(counter.count, hidden);
}

// Pops return the screens they remove; removed screens are deleted unless a keeper holds them.
TEST_F(ScreensTest, PopsReturnWhatTheyRemoveAndAKeeperKeepsAScreenAlive) {
    auto* window = makeWindow();
    auto* root = new LoggingScreen("root", &log);
    auto* nav = new NavigationController(root);
    window->setRootViewController(nav);
    QPointer<LoggingScreen> a = new LoggingScreen("a", &log);
    QPointer<LoggingScreen> b = new LoggingScreen("b", &log);
    QPointer<LoggingScreen> kept = new LoggingScreen("kept", &log);
    QObject keeper;
    // While keeper exists, kept survives leaving the stack.
    kept->setKeeper(&keeper);
    nav->pushViewController(a, false);
    nav->pushViewController(b, false);
    nav->pushViewController(kept, false);
    takeLog();

    // popViewControllerAnimated returns the screen it removed.
    EXPECT_EQ(nav->popViewControllerAnimated(false), kept);
    // popToRootViewControllerAnimated returns the removed screens from bottom to top: a, then b.
    EXPECT_EQ(nav->popToRootViewControllerAnimated(false), (QList<ViewController*>{a, b}));
    EXPECT_TRUE(nav->popToRootViewControllerAnimated(false).isEmpty());  // already at the root
    // The root cannot be popped, so the pop returns nullptr.
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);           // the root stays
    // The popped screens are deleted once pending events run, except the kept one, which is only
    // hidden.
    driver.settle();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    ASSERT_FALSE(kept.isNull());
    EXPECT_FALSE(kept->isVisible());

    // A kept screen can come back.
    nav->pushViewController(kept, false);
    EXPECT_TRUE(driver.isShown(kept));
    // Pushed without animation, the kept screen is Appeared at once.
    EXPECT_EQ(kept->appearance(), ViewController::Appearance::Appeared);
}

// A right bar item runs its action on tap, a custom left item replaces the back button, a disabled
// item takes no tap, and a hidden bar gives the screen the whole window.
TEST_F(ScreensTest, BarItemsReplaceTheBackButtonAndRunTheirActions) {
    auto* window = makeWindow();
    auto* nav = new NavigationController(new ViewController);
    window->setRootViewController(nav);
    auto* second = new ViewController;
    second->setTitle("设置");
    int sent = 0, closed = 0;
    auto* send = new toolkit::BarButtonItem("发送到", [&] { ++sent; });
    send->setObjectName("sendButton");
    second->navigationItem()->setRightBarButtonItem(send);
    nav->pushViewController(second, false);
    // A screen above the root gets a back button unless it has a left item.
    EXPECT_TRUE(nav->navigationBar()->isBackButtonShown());
    ASSERT_TRUE(driver.tap("sendButton"));
    EXPECT_EQ(sent, 1);

    // A custom left view (a button in a 50-point box) takes the back button's place.
    auto* box = new QWidget;
    box->resize(50, 44);
    auto* close = new QPushButton("关闭", box);
    close->setObjectName("closeButton");
    // The button extends 10 points left of its 50-point box.
    close->setGeometry(-10, 0, 60, 44);
    QObject::connect(close, &QPushButton::clicked, [&] { ++closed; });
    second->navigationItem()->setLeftBarButtonItem(new toolkit::BarButtonItem(box));
    driver.settle();
    EXPECT_FALSE(nav->navigationBar()->isBackButtonShown());
    ASSERT_TRUE(driver.tap("closeButton"));
    EXPECT_EQ(closed, 1);

    send->setEnabled(false);
    driver.settle();
    // A disabled item refuses the tap and its action does not run.
    EXPECT_FALSE(driver.tap("sendButton"));
    EXPECT_EQ(sent, 1);

    nav->setNavigationBarHidden(true);
    // With the bar hidden the screen fills the window.
    EXPECT_EQ(second->geometry(), window->rect());
}

// A pointer resting on a bar button raises no panel: a white title on a
// coloured bar would vanish into it.
TEST_F(ScreensTest, APointerOverABarButtonLeavesItFlat) {
    auto* window = makeWindow();
    auto* nav = new NavigationController(new ViewController);
    window->setRootViewController(nav);
    auto* second = new ViewController;
    auto* cancel = new toolkit::BarButtonItem("取消", [] {});
    cancel->setObjectName("cancelItem");
    second->navigationItem()->setRightBarButtonItem(cancel);
    nav->pushViewController(second, false);
    // The bar tint: any pixel inside a button that differs from it comes from a raised panel.
    const QColor blue(0x29, 0xB8, 0xE7);
    nav->navigationBar()->setBarTintColor(blue);
    nav->navigationBar()->setTintColor(Qt::white);
    driver.settle();
    auto* item = nav->navigationBar()->findChild<QToolButton*>("cancelItem");
    auto* back = nav->navigationBar()->findChild<QToolButton*>("backButton");
    ASSERT_TRUE(item && back);
    for (QToolButton* button : {item, back}) {
        // Marks the button as under the mouse, so the style draws its hover look.
        button->setAttribute(Qt::WA_UnderMouse, true);
        const QImage shot = WidgetSnapshot::grab(window).toImage();
        const QRect frame(button->mapTo(window, QPoint(0, 0)), button->size());
        int raised = 0;
        // Checks the rows just inside the top and bottom edges across the width; any non-blue
        // pixel counts as raised.
        for (int x = frame.left() + 1; x < frame.right(); ++x)
            for (int y : {frame.top() + 1, frame.bottom() - 1}) raised += shot.pixelColor(x, y) != blue;
        EXPECT_EQ(raised, 0) << button->objectName().toStdString();
    }
}

// The bar's buttons are touched, not focused: when the field being edited
// goes, the focus does not land on one (which would draw a focus frame).
TEST_F(ScreensTest, TheBarsButtonsNeverTakeTheFocusFromAFieldThatGoes) {
    auto* window = makeWindow();
    auto* nav = new NavigationController(new ViewController);
    window->setRootViewController(nav);
    auto* chat = new ViewController;
    chat->navigationItem()->setRightBarButtonItem(new toolkit::BarButtonItem("名片", [] {}));
    nav->pushViewController(chat, false);
    auto* editor = new ViewController;
    auto* field = new QLineEdit(editor->view());
    field->setGeometry(10, 10, 200, 30);
    nav->pushViewController(editor, false);
    driver.settle();
    // The field takes the focus as if clicked.
    field->setFocus(Qt::MouseFocusReason);
    driver.settle();
    ASSERT_TRUE(field->hasFocus());
    nav->popViewControllerAnimated(false);
    driver.settle();
    QWidget* focused = QApplication::focusWidget();
    // A null focus widget passes; the message runs only on failure, when focused is not null.
    EXPECT_FALSE(focused && nav->navigationBar()->isAncestorOf(focused))
        << "the focus went to " << qPrintable(focused->objectName());
}

// Tabs load and tell their screens lazily, ignore indexes out of range, report each selection and
// show badge texts.
TEST_F(ScreensTest, TabsSwitchScreensTellThemAndShowBadges) {
    auto* window = makeWindow();
    auto* tabs = new TabBarController;
    QStringList titles{"聊天", "通讯录", "发现", "我"};
    QList<ViewController*> screens;
    for (const auto& t : titles) screens << new LoggingScreen(t, &log);
    std::vector<int> selected;
    // didSelect is called with each selected index, including the initial 0.
    tabs->setDidSelect([&](int i) { selected.push_back(i); });
    tabs->setViewControllers(screens);
    window->setRootViewController(tabs);
    driver.settle();
    // Only the first tab loads at the start.
    EXPECT_EQ(takeLog(), (QStringList{"聊天:load", "聊天:willAppear", "聊天:didAppear"}));

    ASSERT_TRUE(driver.tap("tabBarItem2"));
    EXPECT_EQ(tabs->selectedIndex(), 2);
    // The new tab loads before the old one is told; without animation the did-calls follow at
    // once.
    EXPECT_EQ(takeLog(), (QStringList{"发现:load", "聊天:willDisappear", "发现:willAppear",
                                      "聊天:didDisappear", "发现:didAppear"}));
    EXPECT_TRUE(driver.isShown(screens[2]));
    EXPECT_FALSE(screens[0]->isVisible());

    // Out of range: ignored, and not reported to didSelect.
    tabs->setSelectedIndex(4);  // no such tab
    EXPECT_EQ(tabs->selectedIndex(), 2);
    // 0 from the initial selection, 2 from the tap.
    EXPECT_EQ(selected, (std::vector<int>{0, 2}));

    screens[0]->tabBarItem()->setBadgeValue("7");
    driver.settle();
    EXPECT_NE(driver.findByText("7"), nullptr);
    // The tab is found by its title text.
    ASSERT_TRUE(driver.tap("聊天"));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(screens[0]->tabBarController(), tabs);
}

// A modal screen slides up over the whole window, and dismissing it from inside deletes it and
// gives the focus to no one.
TEST_F(ScreensTest, ModalScreensCoverTheWindowAndDismissFromInside) {
    auto* window = makeWindow();
    auto* root = new LoggingScreen("root", &log);
    window->setRootViewController(root);
    driver.settle();
    takeLog();

    // A picker inside its own navigation controller, as the screens present them.
    QPointer<LoggingScreen> picker = new LoggingScreen("picker", &log);
    auto* pickerNav = new NavigationController(picker);
    bool presented = false;
    // The completion runs once the slide has finished.
    root->presentViewController(pickerNav, true, [&] { presented = true; });
    EXPECT_EQ(root->presentedViewController(), pickerNav);
    EXPECT_EQ(pickerNav->presentingViewController(), root);
    EXPECT_FALSE(presented);
    driver.advance(0.15);
    // At 0.15 seconds the presented screen is still below its final position; by 0.35 it is in
    // place.
    EXPECT_GT(pickerNav->y(), 0);  // still sliding up
    driver.advance(0.2);
    EXPECT_TRUE(presented);
    EXPECT_EQ(pickerNav->geometry(), window->rect());
    // The covered screen is told it will disappear before the presented one loads.
    EXPECT_EQ(takeLog(), (QStringList{"root:willDisappear", "picker:load", "picker:willAppear",
                                      "root:didDisappear", "picker:didAppear"}));
    EXPECT_EQ(window->topViewController(), pickerNav);

    // A field below that takes focus, and a button in the picker that holds it.
    auto* field = new QLineEdit(root->view());
    field->show();
    auto* done = new QPushButton("done", picker->view());
    done->show();
    done->setFocus();
    ASSERT_TRUE(done->hasFocus());

    bool dismissed = false;
    picker->dismissViewControllerAnimated(false, [&] { dismissed = true; });
    driver.settle();
    EXPECT_TRUE(dismissed);
    EXPECT_TRUE(picker.isNull());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(window->topViewController(), root);
    EXPECT_TRUE(driver.isShown(root));
    // The focus leaves with the picker; it is not handed to the screen below.
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

// A field being edited when a screen is presented over it (a list the typed
// text opened, say) has the focus back when that screen goes, so typing goes
// on where it was; a screen presented over no edit hands back nothing.
TEST_F(ScreensTest, TheFieldEditedBeforeAPresentedScreenHasTheFocusBackAfterIt) {
    // A field being edited regains the focus after a presented screen goes, both with and without
    // animation; with no edit going on, nothing gets the focus.
    auto* window = makeWindow();
    auto* root = new ViewController;
    window->setRootViewController(root);
    // Two line edits on the root's view; field is the one startEditing focuses.
    const toolkittest::EditedFields fields(root->view());
    QLineEdit* field = fields.field;
    QLineEdit* other = fields.other;
    driver.settle();
    ASSERT_TRUE(fields.startEditing());

    for (bool animated : {false, true}) {
        auto* list = new ViewController;
        new QLineEdit(list->view());  // takes the focus while the list shows
        root->presentViewController(list, animated);
        // Half a second covers either transition.
        driver.advance(0.5);
        EXPECT_FALSE(field->hasFocus()) << "hidden under the list";
        list->dismissViewControllerAnimated(animated);
        driver.advance(0.5);
        EXPECT_TRUE(field->hasFocus()) << (animated ? "animated" : "at once");
        EXPECT_FALSE(other->hasFocus());
    }

    // With no field being edited there is nothing to give the focus back to.
    field->clearFocus();
    auto* list = new ViewController;
    root->presentViewController(list, false);
    driver.settle();
    list->dismissViewControllerAnimated(false);
    driver.settle();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

// A new root replaces the old one and whatever it presented; both are deleted.
TEST_F(ScreensTest, ReplacingTheRootReleasesTheOldRootAndWhatItPresented) {
    auto* window = makeWindow();
    QPointer<LoggingScreen> login = new LoggingScreen("login", &log);
    window->setRootViewController(login);
    QPointer<LoggingScreen> agreement = new LoggingScreen("agreement", &log);
    login->presentViewController(agreement, false);
    driver.settle();
    takeLog();

    auto* main = new NavigationController(new LoggingScreen("main", &log));
    window->setRootViewController(main);
    driver.settle();
    // The presented screen disappears while the new root loads and appears, then it is deleted
    // before the old root.
    EXPECT_EQ(takeLog(), (QStringList{"agreement:willDisappear", "main:load", "main:willAppear",
                                      "agreement:didDisappear", "main:didAppear", "agreement:gone",
                                      "login:gone"}));
    EXPECT_TRUE(login.isNull());
    EXPECT_TRUE(agreement.isNull());
    EXPECT_EQ(window->rootViewController(), main);
    EXPECT_TRUE(window->presentedViewControllers().isEmpty());
}

// A window, or a screen, that goes while a modal slide or fade still runs
// takes its animation with it: nothing is told to a half-destroyed screen.
enum class GoesMidway { Window, PresentedScreen, WindowWhileDismissing };

// name labels the case, what says what goes during the animation, style is the sheet's transition.
struct GoneCase {
    const char* name;
    GoesMidway what;
    ViewController::TransitionStyle style;
};

// Makes gtest print a case as its name.
void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

// Built on ScreensTest so the parameterised cases share the log and takeLog.
class ModalAnimationGoneTest : public ScreensTest, public ::testing::WithParamInterface<GoneCase> {};

// Each case starts a modal animation, deletes the window or the sheet 0.1 seconds in, and checks
// that the sheet is gone without having appeared.
TEST_P(ModalAnimationGoneTest, EndsWithoutTellingAGoneScreen) {
    const GoesMidway what = GetParam().what;
    // Owning the window here lets reset() delete it during the animation.
    auto window = std::make_unique<toolkit::Window>();
    window->makeKeyAndVisible();
    auto* root = new LoggingScreen("root", &log);
    window->setRootViewController(root);
    QPointer<LoggingScreen> sheet = new LoggingScreen("sheet", &log);
    sheet->setModalTransitionStyle(GetParam().style);
    // Here the sheet and a screen over it are presented without animation, and the animation that
    // runs is the sheet's dismissal.
    if (what == GoesMidway::WindowWhileDismissing) {
        auto* inner = new LoggingScreen("inner", &log);
        root->presentViewController(sheet, false);
        sheet->presentViewController(inner, false);
        driver.settle();
        takeLog();
        sheet->dismissViewControllerAnimated(true);
    } else {
        driver.settle();
        takeLog();
        root->presentViewController(sheet, true);
    }
    driver.advance(0.1);  // midway
    ASSERT_FALSE(sheet.isNull());
    if (what == GoesMidway::PresentedScreen) {
        // Deletes the sheet itself through the QPointer.
        delete sheet.data();
        driver.advance(0.5);
        const QStringList events = takeLog();
        EXPECT_FALSE(events.contains("sheet:didAppear"));
        // The root gets didAppear again because it is no longer covered.
        EXPECT_TRUE(events.contains("root:didAppear"));  // the covered screen stays
        EXPECT_EQ(window->topViewController(), root);
        EXPECT_TRUE(driver.isShown(root));
    } else {
        // Deleting the window deletes its screens during the animation.
        window.reset();
        driver.advance(0.5);
        const QStringList events = takeLog();
        EXPECT_TRUE(events.contains("root:gone"));
        EXPECT_TRUE(events.contains("sheet:gone"));
    }
    // In every case the sheet has been deleted.
    EXPECT_TRUE(sheet.isNull());
}

using Style = ViewController::TransitionStyle;
// Six cases: each of the three ways of going, once with the sliding and once with the fading
// transition.
INSTANTIATE_TEST_SUITE_P(
    Screens, ModalAnimationGoneTest,
    ::testing::Values(GoneCase{"WindowSliding", GoesMidway::Window, Style::CoverVertical},
                      GoneCase{"WindowFading", GoesMidway::Window, Style::CrossDissolve},
                      GoneCase{"PresentedScreenSliding", GoesMidway::PresentedScreen, Style::CoverVertical},
                      GoneCase{"PresentedScreenFading", GoesMidway::PresentedScreen, Style::CrossDissolve},
                      GoneCase{"WindowWhileDismissingSliding", GoesMidway::WindowWhileDismissing, Style::CoverVertical},
                      GoneCase{"WindowWhileDismissingFading", GoesMidway::WindowWhileDismissing, Style::CrossDissolve}),
    [](const auto& info) { return std::string(info.param.name); });

// A push slide still running when the window is deleted ends with both screens deleted.
TEST_F(ScreensTest, AWindowGoingMidSlideTakesItsNavigationAlong) {
    auto window = std::make_unique<toolkit::Window>();
    window->makeKeyAndVisible();
    auto* nav = new NavigationController(new LoggingScreen("list", &log));
    window->setRootViewController(nav);
    driver.settle();
    nav->pushViewController(new LoggingScreen("detail", &log), true);
    driver.advance(0.1);
    takeLog();
    window.reset();
    driver.advance(0.5);
    const QStringList events = takeLog();
    EXPECT_TRUE(events.contains("list:gone"));
    EXPECT_TRUE(events.contains("detail:gone"));
}

// Screens set up in a window not yet shown are told nothing until it shows, and then only the top
// one.
TEST_F(ScreensTest, ScreensBuiltBeforeTheWindowShowsAppearOnlyWhenItDoes) {
    toolkit::Window window;
    auto* root = new LoggingScreen("root", &log);
    auto* nav = new NavigationController(root);
    window.setRootViewController(nav);
    // An animated push on a hidden window logs nothing.
    nav->pushViewController(new LoggingScreen("second", &log), true);
    // Not on screen: nothing loads or appears; the root that was never on
    // top never even loads.
    EXPECT_TRUE(takeLog().isEmpty());
    window.makeKeyAndVisible();
    driver.settle();
    // Once the window shows, only the top screen loads and appears.
    EXPECT_EQ(takeLog(), (QStringList{"second:load", "second:willAppear", "second:didAppear"}));
    // The root, never on top while shown, never loaded its view.
    EXPECT_FALSE(root->isViewLoaded());
}

// A shown window that is deleted goes off screen first, in one piece: its
// screen is told it disappears, and a child placing a widget as it hides does
// not crash.
TEST_F(ScreensTest, AShownWindowDeletedGoesOffScreenWhileWhole) {
    // Deleting a shown window hides it before tearing it down, in the order checked below.
    auto window = std::make_unique<toolkit::Window>();
    auto* root = new LoggingScreen("root", &log);
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    driver.settle();
    (new PlacesAWidgetWhenHidden(root, &log))->show();
    takeLog();
    window.reset();
    // The screen is told it disappears before its children hide; "child:hidden" shows the window
    // was still whole then, and the screen is deleted last.
    EXPECT_EQ(takeLog(), (QStringList{"root:willDisappear", "root:didDisappear", "child:hidden", "root:gone"}));
}

}  // namespace
