#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "toolkit/alerts/AlertView.h"
#include "toolkit/input/TextFieldDelegate.h"

#include "base/Notification.h"
#include "base/Value.h"

#include <optional>
#include <string>

class AgreementRow;
class QPushButton;
namespace toolkit {
class ActivityIndicatorView;
class TextField;
}

// The user-name and password login of the customer-service edition: the
// typed name classified (e-mail, mobile number or user name), the password
// encrypted with the service's key, the form login over HTTP, the three
// login cookies kept and copied into the web views' cookie storage, then the
// chat-server login with those cookies as its password. The main tabs take
// over when the IM manager announces the login. On load it asks whether an
// update is forced or recommended.
class LoginViewController : public ZarvoViewController,
                            public toolkit::AlertViewDelegate,
                            public toolkit::TextFieldDelegate {
    Q_OBJECT
public:
    static constexpr int kForceUpdateTag = 10001;
    static constexpr int kRecommendUpdateTag = 10002;
    static constexpr const char* kPirunCookieKey = "PirunCookie";

    explicit LoginViewController(QWidget* parent = nullptr);
    ~LoginViewController() override;

    std::string linkUrl() const { return linkUrl_; }
    void setLinkUrl(const std::optional<std::string>& link) { linkUrl_ = link.value_or(""); }

    toolkit::TextField* usernameTextField() const { return usernameTextField_; }
    toolkit::TextField* passwordTextField() const { return passwordTextField_; }
    QPushButton* loginButton() const { return loginButton_; }
    QPushButton* registerButton() const { return registerButton_; }
    QWidget* dashLineView() const { return dashLineView_; }
    QPushButton* agreeButton() const { return agreeButton_; }
    toolkit::ActivityIndicatorView* loadingView() const { return loadingView_; }

    void login();
    void registerUser();
    void backgroundTap();
    void agreeBtnHandle();
    void agreementBtnHandle();
    void loginNotify(const base::Notification& note);
    // The stored cookies into the web views' storage, or the service's three
    // cookies out of it when any of them is missing.
    static void syncWebviewCookie();
    static bool validateEmail(const std::string& text);
    static bool validateMobile(const std::string& text);
    // "email", "mobile" or "username".
    static std::string loginType(const std::string& name);
    void disableLoginUI();
    void enableLoginUI();

    void alertViewClickedButtonAtIndex(toolkit::AlertView& alertView, int buttonIndex) override;
    bool textFieldShouldReturn(toolkit::TextField* textField) override;
    void textFieldDidBeginEditing(toolkit::TextField* textField) override;
    void textFieldDidEndEditing(toolkit::TextField* textField) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void layoutSubviews() override;

private:
    void initWithUI();
    void checkVersion();
    void loginReplied(const base::Value& reply);
    void showLoginTitle(bool waiting);
    void animateTextField(bool up);

    std::string linkUrl_;
    toolkit::TextField* usernameTextField_ = nullptr;
    toolkit::TextField* passwordTextField_ = nullptr;
    QPushButton* loginButton_ = nullptr;
    QPushButton* registerButton_ = nullptr;
    QWidget* dashLineView_ = nullptr;
    QPushButton* agreeButton_ = nullptr;
    AgreementRow* agreementRow_ = nullptr;
    toolkit::ActivityIndicatorView* loadingView_ = nullptr;
};
