// Signing in with mouse and keyboard: clicking into a field of a login
// screen moves nothing (a desktop has no keyboard on screen to make room
// for), so the next click lands on the field it was aimed at; no text of the
// screen is cut off by its own frame.
#include "AppTestSupport.h"

#include "app/login/LoginViewController.h"
#include "app/login/RemoteLoginViewController.h"

#include "toolkit/input/TextField.h"
#include "toolkit/screens/Window.h"

#include <QMap>
#include <QPointer>

#include <functional>
#include <ostream>
#include <string>

namespace {

struct LoginScreenCase {
    const char* name;
    std::function<toolkit::ViewController*()> make;
    QStringList fields;  // in the order a person fills them
};

void PrintTo(const LoginScreenCase& c, std::ostream* os) { *os << c.name; }

class LoginScreensStayStillTest : public apptest::AppScreenTest,
                                  public ::testing::WithParamInterface<LoginScreenCase> {
protected:
    // Where every shown widget of the window is, in window coordinates.
    QMap<QString, QRect> places() {
        QMap<QString, QRect> out;
        int index = 0;
        for (QWidget* w : window()->findChildren<QWidget*>()) {
            ++index;
            if (!w->isVisible()) continue;
            const QString key = QStringLiteral("%1#%2 %3").arg(index).arg(w->metaObject()->className(), w->objectName());
            out[key] = QRect(w->mapTo(window(), QPoint(0, 0)), w->size());
        }
        return out;
    }
};

TEST_P(LoginScreensStayStillTest, FocusingEachFieldMovesNothing) {
    QPointer<toolkit::ViewController> screen = GetParam().make();
    window()->setRootViewController(screen);
    driver.advance(0.5);
    const QMap<QString, QRect> before = places();
    for (const QString& name : GetParam().fields) {
        SCOPED_TRACE(name.toStdString());
        auto* field = driver.find<toolkit::TextField>(name);
        ASSERT_TRUE(field);
        // A real click where the field is, then time for any animation.
        ASSERT_TRUE(driver.tap(field));
        driver.advance(0.5);
        EXPECT_TRUE(field->hasFocus());
        ASSERT_TRUE(driver.type(field, "ab"));
        driver.advance(0.5);
        EXPECT_EQ(screen->geometry(), window()->rect());
        const QMap<QString, QRect> now = places();
        for (auto it = before.begin(); it != before.end(); ++it)
            if (now.contains(it.key())) EXPECT_EQ(now[it.key()], it.value()) << it.key().toStdString();
    }
    EXPECT_TRUE(driver.openAlerts().empty());
    qttest::ScreenDriver::savePng(window(), QStringLiteral("login-typing-%1").arg(GetParam().name));
    EXPECT_TRUE(driver.clippedTexts().isEmpty()) << driver.clippedTexts().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Login, LoginScreensStayStillTest,
    ::testing::Values(LoginScreenCase{"Password", [] { return new LoginViewController; },
                                      {"usernameTextField", "passwordTextField"}},
                      LoginScreenCase{"VerificationCode", [] { return new RemoteLoginViewController; },
                                      {"usernameTextField", "identCodeTextField"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
