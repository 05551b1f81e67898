/*
 * Runs the login form, with an agreement row that gates the login button, a register button and a
 * centred spinner. login() encrypts the password and sends the form login on a background queue. A
 * bad reply returns to loginReplied on the main queue. A good reply stores the returned cookies,
 * copies them into the web cookie storage and starts the chat-server login. That login, and
 * registration, finish through the IM notifications observed in viewDidLoad, which reach
 * loginNotify. checkVersion runs alongside and may raise an update alert, which
 * alertViewClickedButtonAtIndex handles.
 */
#include "app/login/LoginViewController.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/login/AgreementRow.h"
#include "app/login/AgreementViewController.h"
#include "app/login/RSAHelper.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/platform/AppSettings.h"
#include "app/tabs/ZarvoMainVC.h"
#include "app/web/SharedCookieStorage.h"

#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/controls/KXViewHelper.h"
#include "general/controls/LineView.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "store/AppBundle.h"
#include "store/ZarvoUserCacheManager.h"
#include "xmpp/facade/XmppImManager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/input/TextField.h"
#include "toolkit/platform/ApplicationTerminator.h"
#include "toolkit/platform/UrlOpener.h"
#include "toolkit/screens/Window.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <QLabel>
#include <QNetworkCookie>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const char* kNoReplyText = "网络连接失败，请检查网络后重试";

// Shows a one-button alert with no delegate, so the click needs no handler.
void simpleAlert(const QString& title, const QString& message) {
    (new toolkit::AlertView(title, message, nullptr, QString::fromUtf8("确定")))->show();
}

bool wholeMatch(const char* pattern, const std::string& text) {
    const QRegularExpression expression(QRegularExpression::anchoredPattern(QString::fromUtf8(pattern)));
    return expression.match(QString::fromStdString(text)).hasMatch();
}

}  // namespace

LoginViewController::LoginViewController(QWidget* parent) : ZarvoViewController(parent) {
    setObjectName("LoginViewController");
}

LoginViewController::~LoginViewController() {
    // The observers were registered with this pointer as owner, so removing by the same pointer
    // drops both the login and the register observer.
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

bool LoginViewController::validateEmail(const std::string& text) {
    return wholeMatch("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}", text);
}

bool LoginViewController::validateMobile(const std::string& text) {
    return wholeMatch("^((13[0-9])|(15[^4,\\D])|(18[0,0-9]))\\d{8}$", text);
}

std::string LoginViewController::loginType(const std::string& name) {
    if (validateEmail(name)) return "email";
    if (validateMobile(name)) return "mobile";
    return "username";
}

void LoginViewController::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    initWithUI();
    // The QPointer lets a notification that arrives after the controller is destroyed be ignored.
    QPointer<LoginViewController> self(this);
    auto& center = base::NotificationCenter::defaultCenter();
    // Registration and login both end in loginNotify, so a successful registration also opens the
    // main tabs.
    for (const char* name : {ImNotifications::kNotificationLoginState, ImNotifications::kNotificationRegisterState}) {
        center.addObserver(name,
                           [self](const base::Notification& note) {
                               if (self) self->loginNotify(note);
                           },
                           this);
    }
    checkVersion();
    // Logs in automatically when a last user name is stored. login() reads the text fields, which
    // initWithUI fills only when a password was stored as well.
    if (!KX_IMManager::sharedInstance()->getLastUserName().value_or("").empty()) login();
}

void LoginViewController::initWithUI() {
    auto* title = new QLabel(QString::fromUtf8("Zarvo 客服"), view());
    title->setObjectName("loginTitle");
    title->setAlignment(Qt::AlignCenter);
    title->setFont(toolkit::Fonts::boldSystemFont(26));
    QPalette p = title->palette();
    p.setColor(QPalette::WindowText, UIColorUtility::spectralColorBlueColor());
    title->setPalette(p);

    usernameTextField_ = new toolkit::TextField(view());
    usernameTextField_->setObjectName("usernameTextField");
    usernameTextField_->setPlaceholderText(QString::fromUtf8("用户名 / 邮箱 / 手机号"));
    passwordTextField_ = new toolkit::TextField(view());
    passwordTextField_->setObjectName("passwordTextField");
    passwordTextField_->setPlaceholderText(QString::fromUtf8("密码"));
    passwordTextField_->setEchoMode(QLineEdit::Password);
    for (toolkit::TextField* field : {usernameTextField_, passwordTextField_}) {
        field->setDelegate(this);
        field->setAutocapitalizationType(toolkit::TextField::AutocapitalizationType::None);
        field->setAutocorrectionType(toolkit::TextField::AutocorrectionType::No);
        field->setFont(toolkit::Fonts::systemFont(16));
        QPalette fp = field->palette();
        fp.setColor(QPalette::Base, toolkit::rgba(0xEAEFF1));
        fp.setColor(QPalette::Text, toolkit::rgba(0x476685));
        field->setPalette(fp);
        // This frame only sets the size; layoutSubviews places each field.
        toolkit::setFrame(field, 0, 0, 250, 40);
        KXViewHelper::setRadiusToView(field);
        KXViewHelper::setTextFieldLeftView(field);
    }
    dashLineView_ = new QWidget(view());
    dashLineView_->setObjectName("dashLineView");
    LineView* dots = LineView::initDottedWithFrame(QRectF(0, 0, 300, 4), dashLineView_);
    dots->setArrayColor({UIColorUtility::spectralColorGrayColor(), Qt::transparent});

    loginButton_ = new QPushButton(QString::fromUtf8("登录"), view());
    loginButton_->setObjectName("loginButton");
    loginButton_->setFont(toolkit::Fonts::systemFont(17));
    connect(loginButton_, &QPushButton::clicked, this, [this] { login(); });
    registerButton_ = new QPushButton(QString::fromUtf8("注册"), view());
    registerButton_->setObjectName("registerButton");
    registerButton_->setFlat(true);
    registerButton_->setFont(toolkit::Fonts::systemFont(14));
    registerButton_->setStyleSheet(QString("QPushButton { color: %1; border: none; background: transparent; }")
                                       .arg(UIColorUtility::spectralColorBlueColor().name()));
    connect(registerButton_, &QPushButton::clicked, this, [this] { registerUser(); });
    KXViewHelper::setRadiusToView(loginButton_);
    KXViewHelper::setRadiusToView(registerButton_);
    new toolkit::TapGestureRecognizer(view(), [this](toolkit::TapGestureRecognizer&) { backgroundTap(); });

    auto* manager = KX_IMManager::sharedInstance().get();
    const auto lastUser = manager->getLastUserName();
    const auto lastPassword = manager->getLastPassword();
    // Both stored values are needed to prefill the form. If either is missing, both fields stay
    // empty.
    if (lastUser && lastPassword) {
        usernameTextField_->setText(QString::fromStdString(*lastUser));
        passwordTextField_->setText(QString::fromStdString(*lastPassword));
    }

    if (!loadingView_) {
        loadingView_ = new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::Gray, view());
        loadingView_->setObjectName("loginLoadingView");
        loadingView_->setColor(UIColorUtility::spectralColorBlueColor());
        loadingView_->setHidesWhenStopped(true);
    }

    agreementRow_ = new AgreementRow(QString::fromUtf8("我已阅读并同意"), QString::fromUtf8("使用条款和隐私政策"), [this] { agreeBtnHandle(); },
                                     [this] { agreementBtnHandle(); }, view());
    // The row's check button is kept so that showLoginTitle, enableLoginUI and agreeBtnHandle can
    // read the agreement state directly.
    agreeButton_ = agreementRow_->agreeButton();
    showLoginTitle(false);
    layoutSubviews();
}

void LoginViewController::layoutSubviews() {
    // Skips layout until initWithUI has created the widgets.
    if (!usernameTextField_) return;
    const double w = width();
    const double left = (w - 250) / 2;
    // The loading indicator sits at the centre of the view: the fields and
    // the login button stay above it and the register button below it, so
    // it never covers a title.
    const double spinnerTop = (height() - 50) / 2;
    // For a 400 by 600 view: spinnerTop is 275, buttonTop is 227 and left is 75. The title then
    // sits at y 37, the name field at 111, the password field at 161, the dotted line at 213, the
    // login button at 227–267, the spinner at 275–325 and the register button at 333.
    const double buttonTop = spinnerTop - 8 - 40;
    if (auto* title = findChild<QLabel*>("loginTitle")) toolkit::setFrame(title, 0, buttonTop - 190, w, 40);
    toolkit::setFrame(usernameTextField_, left, buttonTop - 116, 250, 40);
    toolkit::setFrame(passwordTextField_, left, buttonTop - 66, 250, 40);
    toolkit::setFrame(dashLineView_, (w - 300) / 2, buttonTop - 14, 300, 4);
    toolkit::setFrame(loginButton_, left, buttonTop, 250, 40);
    toolkit::setFrame(registerButton_, left, spinnerTop + 50 + 8, 250, 30);
    toolkit::setFrame(loadingView_, (w - 50) / 2, spinnerTop, 50, 50);
    // The agreement row is centred on the shorter side. In an 800 by 600 view it starts at x 171,
    // not at the middle of the width. It sits 30 points above the bottom edge.
    const double shorter = std::min<double>(w, height());
    toolkit::setFrame(agreementRow_, (shorter - 258) / 2, height() - 30, 258, 18);
}

void LoginViewController::viewDidAppear(bool) {
    // linkUrl_ is non-empty only after checkVersion has found an update or setLinkUrl has set a
    // link. This alert names this controller as delegate but sets no tag.
    if (!linkUrl_.empty()) {
        (new toolkit::AlertView(QString::fromUtf8("是否更新"), QString(), this, QString::fromUtf8("确定"),
                                {QString::fromUtf8("取消")}))
            ->show();
    }
    loadingView_->raise();
}

void LoginViewController::showLoginTitle(bool waiting) {
    // Without an agreement button, the box counts as ticked.
    const bool agreed = agreeButton_ ? agreeButton_->isChecked() : true;
    loginButton_->setText(waiting ? QString::fromUtf8("请您耐心等待, 登录中...") : QString::fromUtf8("登录"));
    // The button is blue only when the box is ticked and no login is waiting. Otherwise it is
    // grey, for example during a login or after the box is unticked.
    const QColor background = agreed && !waiting ? UIColorUtility::spectralColorBlueColor() : QColor(0xAA, 0xAA, 0xAA);
    loginButton_->setStyleSheet(QString("QPushButton { color: white; border: none; background: %1; }").arg(background.name()));
}

void LoginViewController::disableLoginUI() {
    for (QWidget* w : std::initializer_list<QWidget*>{usernameTextField_, passwordTextField_, loginButton_, registerButton_})
        w->setEnabled(false);
}

void LoginViewController::enableLoginUI() {
    for (QWidget* w : std::initializer_list<QWidget*>{usernameTextField_, passwordTextField_, registerButton_}) w->setEnabled(true);
    // The login button comes back only if the box is ticked, so the agreement gate still holds
    // after a failed attempt.
    loginButton_->setEnabled(agreeButton_->isChecked());
    showLoginTitle(false);
}

void LoginViewController::backgroundTap() {
    usernameTextField_->resignFirstResponder();
    passwordTextField_->resignFirstResponder();
}

void LoginViewController::login() {
    const std::string name = usernameTextField_->text().toStdString();
    const std::string password = passwordTextField_->text().toStdString();
    // An empty name or password stops here, before the spinner or the form is touched.
    if (name.empty() || password.empty()) {
        simpleAlert(QString(), QString::fromUtf8("用户名密码无效"));
        return;
    }
    // The spinner, the disabled form and the waiting title are set before encryption, so the
    // encryption-failure branch below must undo all three.
    loadingView_->raise();
    loadingView_->startAnimating();
    disableLoginUI();
    showLoginTitle(true);
    backgroundTap();
    // The form builder escapes every value once: the encryption goes as it is.
    const auto encrypted = RSAHelper::encryptedPassword(password);
    if (!encrypted) {
        loadingView_->stopAnimating();
        enableLoginUI();
        simpleAlert(QString(), QString::fromUtf8("无法加密密码，请检查服务器设置"));
        return;
    }
    const std::string type = loginType(name);
    QPointer<LoginViewController> self(this);
    // Only copies of the strings and a QPointer are captured. The network call runs off the main
    // thread and reaches the controller again only through the main queue.
    base::GlobalQueue::shared()->async([self, name, password, encrypted, type] {
        auto manager = KX_IMManager::sharedInstance();
        const base::Value reply = manager->PirunLoginWithUserId(name, *encrypted, type);
        // Success needs an object with ret true and a non-empty data array. Any other shape takes
        // the failure path, including a non-object reply.
        const bool ok = reply.is_object() && reply.value("ret", false) == true && reply.contains("data") &&
                        reply["data"].is_array() && !reply["data"].empty();
        if (!ok) {
            base::MainQueue::shared()->async([self, reply] {
                if (self) self->loginReplied(reply);
            });
            return;
        }
        // Only the first record of data is used.
        const base::Value record = reply["data"][0];
        const std::string userName = PayloadJson::text(record, "username");
        manager->setIsMerchant(PayloadJson::text(record, "type") == "merchant");
        base::Value cookie = base::Value::object();
        // Maps qcookie to q, vcookie to v, tcookie to t and type to type, leaving out absent or
        // null fields. If q, v or t is left out, syncWebviewCookie clears the web cookies instead
        // of setting them.
        for (const auto& [key, field] : {std::pair{"q", "qcookie"}, {"v", "vcookie"}, {"t", "tcookie"}, {"type", "type"}}) {
            if (record.contains(field) && !record[field].is_null()) cookie[key] = PayloadJson::text(record, field);
        }
        ZarvoUserCacheManager::shareInstance().setAppObject(cookie, kPirunCookieKey);
        // The sync runs on the main queue after the object has been saved, so it reads the new
        // values.
        base::MainQueue::shared()->async([] { syncWebviewCookie(); });
        // The chat-server password is the JSON text of {"cookie": {...}}, holding the same fields
        // that were just stored.
        const std::string xmppPassword = PayloadJson::write(base::Value{{"cookie", cookie}});
        // On this path the form stays disabled, and the spinner keeps running, until loginNotify
        // runs.
        XmppImManager::sharedInstance()->loginwithName(userName, xmppPassword);
        manager->saveUserInfoWithName(userName, password);
    });
}

void LoginViewController::loginReplied(const base::Value& reply) {
    // Builds the alert text "[errcode] errmsg". For example, errcode 7 with errmsg "bad" shows
    // "[7] bad".
    const int64_t code = PayloadJson::integer(reply, "errcode");
    std::string message = PayloadJson::text(reply, "errmsg");
    // A non-object reply replaces the message with the network-failure text.
    if (!reply.is_object()) message = kNoReplyText;
    simpleAlert(QString(), QString::fromUtf8("[%1] %2").arg(code).arg(QString::fromStdString(message)));
    loadingView_->stopAnimating();
    enableLoginUI();
}

void LoginViewController::syncWebviewCookie() {
    const base::Value stored = ZarvoUserCacheManager::shareInstance().appObjectForKey(kPirunCookieKey);
    const std::string q = PayloadJson::text(stored, "q");
    const std::string v = PayloadJson::text(stored, "v");
    const std::string t = PayloadJson::text(stored, "t");
    const QString domain = QString::fromStdString(AppSettings::cookieDomain());
    SharedCookieStorage& storage = SharedCookieStorage::shared();
    // All three values are needed. If any one is empty, the existing _q, _v and _t cookies for the
    // domain are deleted instead, so the web views never get a partial set of these three.
    if (!q.empty() && !v.empty() && !t.empty()) {
        for (const auto& [name, value] : {std::pair{"_q", q}, {"_v", v}, {"_t", t}}) {
            QNetworkCookie cookie(name, QByteArray::fromStdString(value));
            cookie.setDomain(domain);
            cookie.setPath("/");
            storage.setCookie(cookie);
        }
        return;
    }
    for (const QNetworkCookie& cookie : storage.cookiesForDomain(domain)) {
        if (cookie.name() == "_q" || cookie.name() == "_v" || cookie.name() == "_t") storage.deleteCookie(cookie);
    }
}

void LoginViewController::checkVersion() {
    QPointer<LoginViewController> self(this);
    base::GlobalQueue::shared()->async([self] {
        // atoll reads the leading digits, so a bundle version "3.2" gives 3 and a non-numeric one
        // gives 0.
        const int64_t build = std::atoll(AppBundle::bundleVersion().c_str());
        const base::Value answer = KX_IMManager::sharedInstance()->checkVersion(build);
        base::MainQueue::shared()->async([self, answer] {
            // The answer is dropped if the controller is gone or data is not an object.
            if (!self || !answer.is_object() || !answer.contains("data") || !answer["data"].is_object()) return;
            const base::Value& data = answer["data"];
            const bool force = data.value("forceUpdate", false);
            const bool recommend = data.value("recommend", false);
            const QString message = QString::fromStdString(PayloadJson::text(data, "message"));
            // With neither flag set, no alert appears and linkUrl_ keeps its value.
            if (!force && !recommend) return;
            self->linkUrl_ = PayloadJson::text(data, "linkUrl");
            // A forced update gets no cancel button, only 确定. A recommended one gets both 取消 and
            // 确定.
            toolkit::AlertView* alert =
                force ? new toolkit::AlertView(QString::fromUtf8("提示"), message, self, QString(), {QString::fromUtf8("确定")})
                      : new toolkit::AlertView(QString::fromUtf8("提示"), message, self, QString::fromUtf8("取消"),
                                               {QString::fromUtf8("确定")});
            alert->setTag(force ? kForceUpdateTag : kRecommendUpdateTag);
            alert->show();
        });
    });
}

void LoginViewController::alertViewClickedButtonAtIndex(toolkit::AlertView& alertView, int buttonIndex) {
    const QUrl link(QString::fromStdString(linkUrl_));
    // The forced alert has a single button, so any click opens the link and ends the application.
    // For the recommended alert, only index 1 opens the link.
    if (alertView.tag() == kForceUpdateTag) {
        toolkit::UrlOpener::openURL(link);
        toolkit::ApplicationTerminator::terminate(0);
    } else if (alertView.tag() == kRecommendUpdateTag && buttonIndex == 1) {
        toolkit::UrlOpener::openURL(link);
    }
}

void LoginViewController::loginNotify(const base::Notification& note) {
    // Runs for both login and register outcomes. The form is restored first, so it is re-enabled
    // even when the screen is about to be replaced.
    loadingView_->stopAnimating();
    enableLoginUI();
    // Only a boolean true counts as success. Any other payload shows the failure alert.
    if (note.object.is_boolean() && note.object.get<bool>()) {
        if (VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current())
            app->window()->setRootViewController(new ZarvoNavController(new ZarvoMainVC));
        return;
    }
    simpleAlert(QString::fromUtf8("提示"), QString::fromUtf8("登录失败！"));
}

void LoginViewController::registerUser() {
    // The name is lower-cased and the password is sent as typed. The result arrives through the
    // register notification.
    QString name = usernameTextField_->text().toLower();
    KX_IMManager::sharedInstance()->registerWithUserName(name.toStdString(), passwordTextField_->text().toStdString());
}

void LoginViewController::agreeBtnHandle() {
    loginButton_->setEnabled(agreeButton_->isChecked());
    showLoginTitle(false);
}

void LoginViewController::agreementBtnHandle() {
    // The agreement screen gets its own navigation controller, which its close item dismisses.
    presentViewController(new ZarvoNavController(new AgreementViewController), true);
}

// Return in the name field moves focus to the password field. Return in the password field submits
// the form.
bool LoginViewController::textFieldShouldReturn(toolkit::TextField* textField) {
    if (textField == usernameTextField_) {
        passwordTextField_->becomeFirstResponder();
    } else if (textField == passwordTextField_) {
        login();
        usernameTextField_->resignFirstResponder();
    }
    return true;
}

void LoginViewController::textFieldDidBeginEditing(toolkit::TextField*) { animateTextField(true); }
void LoginViewController::textFieldDidEndEditing(toolkit::TextField*) { animateTextField(false); }

void LoginViewController::animateTextField(bool) {
    // A phone lifts the screen above its keyboard; a desktop has no keyboard
    // on screen, so nothing moves (a moving screen would slide the next
    // field out from under the pointer).
}
