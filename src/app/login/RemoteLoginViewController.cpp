/*
 * Builds the verification-code login screen and drives its two asynchronous flows: asking for a
 * code for the typed user name, and exchanging a code for a token that, joined to the device
 * identifier, becomes the chat-server password. HTTP calls run on the global queue and their
 * results come back on the main queue, guarded by a QPointer because the screen may be gone by
 * then. The result of the chat sign-in is not returned by the call; it arrives as a login-state or
 * register-state notification handled by loginNotify, which replaces the window's root screen on
 * success. disableLoginUI and enableLoginUI bracket each attempt, and waiting_ keeps the code
 * button locked during the countdown.
 */
#include "app/login/RemoteLoginViewController.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/login/AgreementRow.h"
#include "app/login/AgreementViewController.h"
#include "app/login/NavConfigSettingVC.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/controls/KXViewHelper.h"
#include "general/controls/LineView.h"
#include "general/platform/LocalizedStrings.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/service/ImHttpApi.h"
#include "im/payloads/PayloadJson.h"

#include "store/AppBundle.h"
#include "store/UUIDTools.h"
#include "store/ZarvoUserCacheManager.h"
#include "xmpp/facade/XmppImManager.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/input/TextField.h"
#include "toolkit/screens/Window.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

QString codeText(const char* key) { return QString::fromStdString(LocalizedStrings::text(key)); }

// The alert has no delegate, so dismissing it reaches no code here.
void codeAlert(const QString& title, const QString& message, const QString& button) {
    (new toolkit::AlertView(title, message, nullptr, button))->show();
}

// Wraps the cached value as field "t" so that PayloadJson::text reads it the same way it reads a
// reply field; callers treat an empty result as no stored token.
std::string storedToken() {
    return PayloadJson::text(base::Value{{"t", ZarvoUserCacheManager::shareInstance().appObjectForKey(
                                                   RemoteLoginViewController::kUserTokenKey)}},
                             "t");
}

// White text on the given background with no border; a disabled button turns its text light grey,
// which is how the locked state shows.
QPushButton* filledButton(QWidget* parent, const char* name, const QString& title, const QColor& background) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setFont(toolkit::Fonts::systemFont(17));
    button->setStyleSheet(QString("QPushButton { color: white; border: none; background: %1; }"
                                  "QPushButton:disabled { color: #dddddd; }")
                              .arg(background.name()));
    return button;
}

}  // namespace

RemoteLoginViewController::RemoteLoginViewController(QWidget* parent) : ZarvoViewController(parent) {
    setObjectName("RemoteLoginViewController");
}

RemoteLoginViewController::~RemoteLoginViewController() {
    // viewDidLoad registered the observers with this as their owner tag, so this removes exactly
    // those and no notification reaches a destroyed screen.
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

// Lower-cases and removes every space, so " Ab C" becomes "abc"; both the code request and the
// login send this form, so the two agree on the name.
std::string RemoteLoginViewController::plainUserName(const QString& typed) {
    QString name = typed.toLower();
    name.remove(' ');
    return name.toStdString();
}

void RemoteLoginViewController::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    // A tap anywhere on the background dismisses the keyboard from both fields.
    new toolkit::TapGestureRecognizer(view(), [this](toolkit::TapGestureRecognizer&) {
        usernameTextField_->resignFirstResponder();
        identCodeTextField_->resignFirstResponder();
    });
    initWithUI();
    QPointer<RemoteLoginViewController> self(this);
    auto& center = base::NotificationCenter::defaultCenter();
    // Login and register results both go to loginNotify, which treats them the same way.
    for (const char* name : {ImNotifications::kNotificationLoginState, ImNotifications::kNotificationRegisterState}) {
        center.addObserver(name,
                           [self](const base::Notification& note) {
                               if (self) self->loginNotify(note);
                           },
                           this);
    }
    const std::string user = KX_IMManager::sharedInstance()->getLastUserName().value_or("");
    const std::string token = storedToken();
    // Automatic sign-in: with a remembered user and a stored token, no code is needed. The
    // controls stay disabled and the spinner runs until loginNotify hears the result.
    if (!user.empty() && !token.empty()) {
        disableLoginUI();
        loadingView_->raise();
        loadingView_->startAnimating();
        base::GlobalQueue::shared()->async([user, token] {
            // The password is the device identifier, an "@", then the token, the same form that
            // login() builds.
            XmppImManager::sharedInstance()->loginwithName(user, UUIDTools::deviceUUID() + "@" + token);
        });
    }
}

void RemoteLoginViewController::initWithUI() {
    // The field text colour is reused below as the background of the code button.
    const QColor fieldBackground = toolkit::rgba(0xEAEFF1);
    const QColor fieldText = toolkit::rgba(0x476685);
    auto makeField = [&](QWidget* parent, const char* name, const char* placeholderKey) {
        auto* field = new toolkit::TextField(parent);
        field->setObjectName(name);
        field->setDelegate(this);
        field->setPlaceholderText(codeText(placeholderKey));
        field->setFont(toolkit::Fonts::systemFont(16));
        QPalette p = field->palette();
        p.setColor(QPalette::Base, fieldBackground);
        p.setColor(QPalette::Text, fieldText);
        field->setPalette(p);
        return field;
    };
    usernameTextField_ = makeField(view(), "usernameTextField", "Login_name");
    identCodeView_ = new QWidget(view());
    identCodeView_->setObjectName("identCodeView");
    identCodeTextField_ = makeField(identCodeView_, "identCodeTextField", "login_code");
    identCodeTextField_->setKeyboardType(toolkit::TextField::KeyboardType::NumberPad);
    // Typing a code enables the login button; clearing the code does not disable it again.
    connect(identCodeTextField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty()) loginButton_->setEnabled(true);
    });
    identCodeButton_ = filledButton(identCodeView_, "identCodeButton", codeText("login_get_code"), fieldText);
    connect(identCodeButton_, &QPushButton::clicked, this, [this] { getIdentCode(); });
    dashLineView_ = new QWidget(view());
    dashLineView_->setObjectName("dashLineView");
    // A 300 by 4 dotted line whose dashes alternate between grey and transparent.
    LineView* dots = LineView::initDottedWithFrame(QRectF(0, 0, 300, 4), dashLineView_);
    dots->setArrayColor({UIColorUtility::spectralColorGrayColor(), Qt::transparent});
    titleLabel_ = new QLabel(codeText("login"), view());
    titleLabel_->setObjectName("loginTitleLabel");
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setFont(toolkit::Fonts::systemFont(18));
    QPalette tp = titleLabel_->palette();
    tp.setColor(QPalette::WindowText, toolkit::rgba(0x009AD6));
    titleLabel_->setPalette(tp);
    loginButton_ = filledButton(view(), "loginButton", codeText("login"), toolkit::rgba(0x0B8BD8));
    connect(loginButton_, &QPushButton::clicked, this, [this] { login(); });
    KXViewHelper::setRadiusToView(usernameTextField_);
    KXViewHelper::setRadiusToView(identCodeView_);
    KXViewHelper::setRadiusToView(loginButton_);
    toolkit::setFrame(usernameTextField_, 0, 0, 250, 40);
    toolkit::setFrame(identCodeTextField_, 0, 0, 200, 40);
    KXViewHelper::setTextFieldLeftView(usernameTextField_);
    KXViewHelper::setTextFieldLeftView(identCodeTextField_);
    // Pre-fills the last user name, so the automatic sign-in in viewDidLoad and the visible field
    // show the same user.
    if (const auto user = KX_IMManager::sharedInstance()->getLastUserName())
        usernameTextField_->setText(QString::fromStdString(*user));

    loadingView_ = new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::Gray, view());
    loadingView_->setObjectName("loginLoadingView");
    loadingView_->setColor(UIColorUtility::spectralColorBlueColor());

    agreementRow_ = new AgreementRow(codeText("login_agree"), codeText("login_privacy_policy"), [this] { agreeBtnHandle(); },
                                     [this] { agreementBtnHandle(); }, view());
    agreeButton_ = agreementRow_->agreeButton();

    settingButton_ = new QPushButton(QString::fromUtf8("设置服务地址"), view());
    settingButton_->setObjectName("settingButton");
    settingButton_->setIcon(QPixmap::fromImage(UIImageBrom::imageWithName("iicon_setting@2x.png")));
    settingButton_->setFont(toolkit::Fonts::systemFont(14));
    settingButton_->setStyleSheet(QString("QPushButton { color: %1; border: none; background: transparent; }")
                                      .arg(UIColorUtility::zarvoTextBlackColor().name()));
    connect(settingButton_, &QPushButton::clicked, this, [this] { onSettingClick(); });
    // Lays out once right away, so every widget has a frame before the first resize.
    layoutSubviews();
}

void RemoteLoginViewController::layoutSubviews() {
    // Layout can run before initWithUI has built the widgets; without this guard it would
    // dereference null pointers.
    if (!usernameTextField_) return;
    const double w = width();
    const double h = height();
    // Centres a 250-wide column with the name field just above the middle: for a 400 by 800 view,
    // left is 75 and top is 380, so the code row sits at 440, the login button at 530, the dotted
    // line at 326 and the title at 246.
    const double left = (w - 250) / 2;
    const double top = h / 2 - 20;
    toolkit::setFrame(usernameTextField_, left, top, 250, 40);
    toolkit::setFrame(identCodeView_, left, top + 60, 250, 40);
    toolkit::setFrame(identCodeButton_, 180, 0, 70, 40);
    toolkit::setFrame(dashLineView_, (w - 300) / 2, top - 50 - 4, 300, 4);
    toolkit::setFrame(titleLabel_, 0, top - 54 - 50 - 30, w, 30);
    toolkit::setFrame(loginButton_, left, top + 100 + 50, 250, 40);
    // The spinner is centred over the two fields, 20 points below the top of the name field.
    toolkit::setFrame(loadingView_, (w - 50) / 2, top + 20, 50, 50);
    // The agreement row is centred on the smaller of width and height, so in landscape it centres
    // on the height and not on the width.
    toolkit::setFrame(agreementRow_, (std::min(w, h) - 258) / 2, top + 190 + 30, 258, 18);
    toolkit::setFrame(settingButton_, 0, h - 44, w, 24);
}

// Raising again on appearance keeps the spinner above any view added after it.
void RemoteLoginViewController::viewDidAppear(bool) { loadingView_->raise(); }

void RemoteLoginViewController::getIdentCode() {
    if (usernameTextField_->text().isEmpty()) {
        codeAlert(QString(), codeText("common_input_username"), codeText("common_got_it"));
        return;
    }
    // The name and the button stay locked while the request runs, so the code that is sent matches
    // the name shown.
    identCodeButton_->setEnabled(false);
    usernameTextField_->setEnabled(false);
    const std::string name = plainUserName(usernameTextField_->text());
    QPointer<RemoteLoginViewController> self(this);
    base::GlobalQueue::shared()->async([self, name] {
        const base::Value reply = ImHttpApi::getVerifyCodeWithUserName(name);
        base::MainQueue::shared()->async([self, reply] {
            if (!self) return;
            // No reply is a failure, not a sent code.
            if (!reply.is_object() || PayloadJson::integer(reply, "status_id") != 0) {
                codeAlert(QString(),
                          reply.is_object() ? QString::fromStdString(PayloadJson::text(reply, "msg"))
                                            : QString::fromUtf8(kNoReplyText),
                          QString::fromUtf8("确定"));
                self->identCodeButton_->setEnabled(true);
                self->usernameTextField_->setEnabled(true);
                self->identCodeButton_->setText(QString::fromUtf8("获取"));
                return;
            }
            // Starts the countdown: the first tick, one second later, shows "59 s".
            self->waiting_ = 59;
            toolkit::DelayedCalls::after(self, 1, [self] {
                if (self) self->updateIndentifyText();
            }, "countdown");
            codeAlert(QString(), codeText("login_get_code_tips"), codeText("common_got_it"));
            // Drops any stored token, so the next login() exchanges the newly sent code and does
            // not reuse an old token.
            ZarvoUserCacheManager::shareInstance().removeAppObjectForKey(kUserTokenKey);
        });
    });
}

// Each tick shows the current count and then decrements it: the button reads 59 s down to 0 s, and
// the 0 tick unlocks the controls and leaves waiting_ at -1.
void RemoteLoginViewController::updateIndentifyText() {
    identCodeButton_->setText(QString("%1 s").arg(waiting_));
    if (waiting_ <= 0) {
        usernameTextField_->setEnabled(true);
        identCodeButton_->setEnabled(true);
        identCodeButton_->setText(QString::fromUtf8("获取"));
    } else {
        // The next tick is scheduled only while the count is positive, so the chain stops by
        // itself after the 0 tick.
        toolkit::DelayedCalls::after(this, 1, [this] { updateIndentifyText(); }, "countdown");
    }
    --waiting_;
}

void RemoteLoginViewController::login() {
    if (usernameTextField_->text().isEmpty()) {
        codeAlert(codeText("common_prompt"), codeText("common_input_username"), codeText("common_got_it"));
        return;
    }
    if (identCodeTextField_->text().isEmpty()) {
        codeAlert(codeText("common_prompt"), codeText("login_input_code"), codeText("common_got_it"));
        return;
    }
    loginButton_->setText(codeText("login_waiting"));
    loadingView_->raise();
    disableLoginUI();
    loadingView_->startAnimating();
    const std::string name = plainUserName(usernameTextField_->text());
    const std::string code = identCodeTextField_->text().toStdString();
    // Cleared at each attempt, so every attempt can raise one failure alert of its own.
    isFaild_ = false;
    QPointer<RemoteLoginViewController> self(this);
    base::GlobalQueue::shared()->async([self, name, code] {
        // When a token is stored, the code exchange is skipped and the typed code is never sent.
        std::string token = storedToken();
        if (token.empty()) {
            const base::Value reply = ImHttpApi::getUserTokenWithUserName(name, code);
            if (!reply.is_object() || PayloadJson::integer(reply, "status_id") != 0) {
                const QString message = reply.is_object() ? QString::fromStdString(PayloadJson::text(reply, "msg"))
                                                          : QString::fromUtf8(kNoReplyText);
                base::MainQueue::shared()->async([self, message] {
                    if (self) self->loginFailed(message);
                });
                return;
            }
            // The token comes from data.token of the reply; a reply without "data" is read as an
            // empty object.
            token = PayloadJson::text(reply.value("data", base::Value::object()), "token");
            ZarvoUserCacheManager::shareInstance().setAppObject(token, kUserTokenKey);
        }
        // Success or failure is not returned here; it arrives later as a notification to
        // loginNotify.
        KX_IMManager::sharedInstance()->loginWithUserName(name, UUIDTools::deviceUUID() + "@" + token);
    });
}

// Used only for failures of the HTTP token exchange; it does not set isFaild_, so a later
// notification can still raise its own alert.
void RemoteLoginViewController::loginFailed(const QString& message) {
    codeAlert(QString(), message, codeText("common_got_it"));
    loadingView_->stopAnimating();
    enableLoginUI();
}

// Any result ends the wait. Only a boolean true object means success; any other object, even a
// missing one, is a failure.
void RemoteLoginViewController::loginNotify(const base::Notification& note) {
    loadingView_->stopAnimating();
    enableLoginUI();
    if (note.object.is_boolean() && note.object.get<bool>()) {
        // Records the running bundle version under the app delegate's last-version key before the
        // main screens replace this one.
        ZarvoUserCacheManager::shareInstance().setAppObject(AppBundle::bundleVersion(),
                                                            VelkoUGCAppDelegate::kLastVersionKey);
        if (VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current())
            app->window()->setRootViewController(new ZarvoNavController(new ZarvoMainVC));
        return;
    }
    // One alert per attempt, and none once the screen has been marked as quitting.
    if (isFaild_ || isQuit_) return;
    isFaild_ = true;
    codeAlert(QString::fromUtf8("提示"), QString::fromUtf8("登录失败！"), QString::fromUtf8("确定"));
}

void RemoteLoginViewController::disableLoginUI() {
    // The code button is locked as well, so no new code can be requested in the middle of an
    // attempt.
    for (QWidget* w : std::initializer_list<QWidget*>{usernameTextField_, identCodeTextField_, identCodeButton_, loginButton_})
        w->setEnabled(false);
    // The server setting is hidden during an attempt, so the address cannot change while a sign-in
    // is running.
    settingButton_->hide();
}

void RemoteLoginViewController::enableLoginUI() {
    for (QWidget* w : std::initializer_list<QWidget*>{usernameTextField_, identCodeTextField_, loginButton_}) w->setEnabled(true);
    // While the countdown runs, the code button stays locked; updateIndentifyText unlocks it when
    // the countdown ends.
    if (waiting_ <= 0) identCodeButton_->setEnabled(true);
    settingButton_->show();
    loginButton_->setText(codeText("login"));
}

void RemoteLoginViewController::agreeBtnHandle() {
    // The login button follows the agreement box: checked enables it, unchecked disables it.
    loginButton_->setEnabled(agreeButton_->isChecked());
    loginButton_->setText(codeText("login"));
}

void RemoteLoginViewController::agreementBtnHandle() {
    presentViewController(new ZarvoNavController(new AgreementViewController), true);
}

void RemoteLoginViewController::onSettingClick() {
    presentViewController(new ZarvoNavController(new NavConfigSettingVC), true);
}

// Return in the name field moves focus to the code field; return in the code field submits the
// form.
bool RemoteLoginViewController::textFieldShouldReturn(toolkit::TextField* textField) {
    if (textField == usernameTextField_) {
        identCodeTextField_->becomeFirstResponder();
    } else if (textField == identCodeTextField_) {
        login();
        usernameTextField_->resignFirstResponder();
    }
    return true;
}
