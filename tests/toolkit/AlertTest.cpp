/*
 * Tests alerts and action sheets through the ScreenTest driver. show() returns at once, and the
 * driver records each open alert with its title, message, buttons and tag. Pressing a button by
 * title reports its index to the delegate or the onClicked callback and closes the alert. Further
 * tests cover button order by kind, and check that an open alert blocks taps and typing meant for
 * the screen under it. They also cover alerts shown before any window exists or after their
 * delegate is gone.
 */
#include "EditedFields.h"
#include "qtsupport/ScreenTest.h"
#include "toolkit/alerts/ActionSheet.h"
#include "toolkit/alerts/AlertView.h"
#include "toolkit/screens/ViewController.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest-spi.h>

using toolkit::ActionSheet;
using toolkit::AlertView;

namespace {

// A screen that is the delegate of its alerts, as the screens are.
class Asking : public toolkit::ViewController,
               public toolkit::AlertViewDelegate,
               public toolkit::ActionSheetDelegate {
public:
    void alertViewClickedButtonAtIndex(AlertView& alert, int index) override {
        // Stores pairs of tag and index, in order, so a test can compare every call at once.
        clicks.push_back({alert.tag(), index});
    }
    void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) override {
        clicks.push_back({sheet.tag(), index});
    }
    std::vector<std::pair<int, int>> clicks;
};

using AlertTest = qttest::ScreenTest;

TEST_F(AlertTest, TheDriverPressesAButtonAndTheDelegateHearsTagAndIndex) {
    auto* window = makeWindow();
    auto* screen = new Asking;
    window->setRootViewController(screen);
    // The cancel title comes first, so the other button is at index 1.
    auto* alert = new AlertView("提示", "有新版本", screen, "取消", {"确定"});
    alert->setTag(10002);
    alert->show();  // returns at once: no nested loop
    driver.settle();

    auto record = driver.lastAlert();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->isOpen());
    EXPECT_EQ(record->title, "提示");
    EXPECT_EQ(record->message, "有新版本");
    EXPECT_EQ(record->buttons, (QStringList{"取消", "确定"}));
    EXPECT_EQ(record->tag, 10002);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_TRUE(driver.visibleTexts().contains("有新版本"));

    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_EQ(screen->clicks, (std::vector<std::pair<int, int>>{{10002, 1}}));
    EXPECT_EQ(record->clickedIndex, 1);
    EXPECT_FALSE(record->isOpen());
    EXPECT_TRUE(record->view.isNull());  // closed and gone
    EXPECT_TRUE(driver.openAlerts().empty());
}

TEST_F(AlertTest, ButtonOrderFollowsTheKindOfAlert) {
    makeWindow();
    struct Case {
        const char* name;
        std::function<toolkit::AlertBase*()> make;
        QStringList buttons;
        int cancel;
    };
    // Alerts put cancel first and report -1 when there is none. Sheets list the destructive title,
    // then the others, then cancel last; the destructive sheet, for example, is 删除 at 0, 转发 at 1
    // and 取消 at 2.
    const std::vector<Case> cases = {
        {"alert with cancel", [] { return new AlertView("t", "m", nullptr, "取消", {"删除", "重发"}); },
         {"取消", "删除", "重发"}, 0},
        {"alert without cancel", [] { return new AlertView("t", "m", nullptr, "", {"确定"}); },
         {"确定"}, -1},
        {"sheet", [] { return new ActionSheet("位置", nullptr, "取消", "", {"共享位置", "我的位置"}); },
         {"共享位置", "我的位置", "取消"}, 2},
        {"sheet with destructive",
         [] { return new ActionSheet("", nullptr, "取消", "删除", {"转发"}); },
         {"删除", "转发", "取消"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = c.make();
        a->show();
        QStringList titles;
        for (int i = 0; i < a->numberOfButtons(); ++i) titles << a->buttonTitleAtIndex(i);
        EXPECT_EQ(titles, c.buttons);
        EXPECT_EQ(a->cancelButtonIndex(), c.cancel);
        int clicked = -1;
        a->setOnClicked([&](int i) { clicked = i; });
        // Presses the last title, so the expected index is the list size minus 1; for the alert
        // with cancel that is 2.
        ASSERT_TRUE(driver.pressAlertButton(c.buttons.back()));
        EXPECT_EQ(clicked, c.buttons.size() - 1);
    }
}

TEST_F(AlertTest, AnOpenAlertCoversTheScreenAndAGoneDelegateIsNotCalled) {
    auto* window = makeWindow();
    auto* screen = new Asking;
    window->setRootViewController(screen);
    auto* button = new QPushButton("登录", screen);
    button->setObjectName("loginButton");
    button->setGeometry(20, 300, 335, 44);
    button->show();
    int logins = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++logins; });

    auto* alert = new AlertView("", "用户名密码无效", screen, "确定");
    alert->show();
    // The driver's tap reports a non-fatal failure naming what covers the button. The test expects
    // that failure and no click.
    EXPECT_NONFATAL_FAILURE(driver.tap(button), "covered by");
    EXPECT_EQ(logins, 0);
    EXPECT_FALSE(driver.isShown(button));

    // The screen goes away while its alert is open.
    window->setRootViewController(new toolkit::ViewController);
    driver.settle();
    ASSERT_TRUE(driver.pressAlertButton("确定"));  // no call into the deleted screen
    // The press is still recorded as index 0 even though no delegate heard it.
    EXPECT_EQ(driver.lastAlert()->clickedIndex, 0);
}

// At a desktop the keyboard stays live under an alert: what is typed while
// it shows (Tab included) reaches no field below it, and the field being
// edited has the focus back once a button closed it.
TEST_F(AlertTest, TypingUnderAnOpenAlertReachesNoFieldAndTheFieldHasTheFocusBack) {
    auto* window = makeWindow();
    auto* screen = new Asking;
    window->setRootViewController(screen);
    const toolkittest::EditedFields fields(screen->view());
    QLineEdit* field = fields.field;
    QLineEdit* other = fields.other;
    driver.settle();
    ASSERT_TRUE(fields.startEditing());

    auto* alert = new AlertView("温馨提示", "最多只能输入30个字", screen, "晓得了！");
    alert->show();
    driver.settle();
    // Keys go both to whatever has focus and to the window itself; a null focus widget is skipped.
    for (QWidget* target : {QApplication::focusWidget(), static_cast<QWidget*>(window)}) {
        if (!target) continue;
        QTest::keyClicks(target, "abc");
        QTest::keyClick(target, Qt::Key_Tab);
        QTest::keyClicks(target, "d");
    }
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(other->text(), QString());

    ASSERT_TRUE(driver.pressAlertButton("晓得了！"));
    // Closing the alert through a button gives the focus back to the field that was being edited,
    // so later typing lands there.
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "ok");
    EXPECT_EQ(field->text(), "ok");
}

TEST_F(AlertTest, AnAlertWithNoWindowYetStillShowsAndIsRecorded) {
    // Early in the launch there is no window (the map key check alerts then).
    auto* alert = new AlertView("提示", "apiKey为空，请检查key是否正确设置。", nullptr, "", {"OK"});
    // With a null delegate and no window, the alert still becomes visible and closes when pressed.
    alert->show();
    driver.settle();
    EXPECT_TRUE(alert->isVisible());
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_TRUE(driver.openAlerts().empty());
}

}  // namespace
