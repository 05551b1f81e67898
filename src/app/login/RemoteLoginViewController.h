/*
 * Declares the verification-code login screen, its HTTP timing state and the flags that decide
 * whether a failed sign-in raises an alert.
 */
#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "toolkit/input/TextFieldDelegate.h"

#include "base/Notification.h"

class QLabel;
class AgreementRow;
class QPushButton;
namespace toolkit {
class ActivityIndicatorView;
class TextField;
}

// The verification-code login: a code requested for the user name (then 60
// seconds before another can be asked for), exchanged for a token, and the
// chat server's password made of the device identifier and the token. A
// stored token signs in again without a new code.
class RemoteLoginViewController : public ZarvoViewController, public toolkit::TextFieldDelegate {
    Q_OBJECT
public:
    // Key of the cached login token, which getIdentCode removes and login writes.
    static constexpr const char* kUserTokenKey = "userToken";
    // Alert text shown when an HTTP call returns no JSON object at all.
    static constexpr const char* kNoReplyText = "网络连接失败，请检查网络后重试";

    explicit RemoteLoginViewController(QWidget* parent = nullptr);
    ~RemoteLoginViewController() override;

    // Setting this only stops loginNotify from showing failure alerts; it changes nothing else.
    void quit() { isQuit_ = true; }
    bool isQuit() const { return isQuit_; }
    void setIsQuit(bool quit) { isQuit_ = quit; }

    toolkit::TextField* usernameTextField() const { return usernameTextField_; }
    toolkit::TextField* identCodeTextField() const { return identCodeTextField_; }
    QPushButton* identCodeButton() const { return identCodeButton_; }
    QPushButton* loginButton() const { return loginButton_; }
    QPushButton* settingButton() const { return settingButton_; }
    // Seconds left before another code can be asked for: 59 when a code has been sent, counting
    // down to -1 once the countdown ends.
    int waiting() const { return waiting_; }

    void getIdentCode();
    void login();
    void agreeBtnHandle();
    void agreementBtnHandle();
    void onSettingClick();
    void updateIndentifyText();
    void loginNotify(const base::Notification& note);
    void disableLoginUI();
    void enableLoginUI();

    bool textFieldShouldReturn(toolkit::TextField* textField) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void layoutSubviews() override;

private:
    void initWithUI();
    void loginFailed(const QString& message);
    static std::string plainUserName(const QString& typed);

    toolkit::TextField* usernameTextField_ = nullptr;
    toolkit::TextField* identCodeTextField_ = nullptr;
    QPushButton* identCodeButton_ = nullptr;
    QPushButton* loginButton_ = nullptr;
    QWidget* identCodeView_ = nullptr;
    QWidget* dashLineView_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    AgreementRow* agreementRow_ = nullptr;
    QPushButton* agreeButton_ = nullptr;
    QPushButton* settingButton_ = nullptr;
    toolkit::ActivityIndicatorView* loadingView_ = nullptr;
    int waiting_ = 0;
    // Set after the first failure alert and cleared by login(), so repeated failure notifications
    // for one attempt raise a single alert.
    bool isFaild_ = false;
    bool isQuit_ = false;
};
