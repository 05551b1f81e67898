/*
 * Lets the user edit the navigation server address and the unencrypted-login option. onSave writes
 * both to storage, runs the navigation config update on a global queue, and then, back on the main
 * queue, either closes the screen or restores the previous address. A hidden gesture of three
 * Alt-clicks on the background asks whether to switch between the test and live environments.
 * Confirming flips the stored debug flag and runs onSave.
 */
#include "app/login/NavConfigSettingVC.h"

#include "app/platform/AppSettings.h"

#include "general/categories/UIColorUtility.h"
#include "general/controls/ProgressHUD.h"

#include "store/KX_NavConfigManager.h"
#include "xmpp/facade/XmppImManager.h"
#include "im/manager/KX_IMManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/input/TextField.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

NavConfigSettingVC::NavConfigSettingVC(QWidget* parent) : ZarvoViewController(parent) {
    setObjectName("NavConfigSettingVC");
}

void NavConfigSettingVC::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    // The filter watches the background view for the hidden Alt-click gesture.
    view()->installEventFilter(this);

    heading_ = new QLabel(view());
    heading_->setObjectName("navHeadingLabel");
    heading_->setFont(toolkit::Fonts::systemFont(16));
    heading_->setTextFormat(Qt::RichText);
    const QString black = UIColorUtility::zarvoTextBlackColor().name();
    const QString title = QString("<span style='color:%1'>导航服务器地址</span>").arg(black);
    // In the debug environment the heading gets a red [测试环境] prefix.
    heading_->setText(KX_NavConfigManager::sharedInstance().debug()
                          ? QString("<span style='color:#ff0000'>[测试环境]</span>") + title
                          : title);

    field_ = new toolkit::TextField(view());
    field_->setObjectName("navUrlField");
    field_->setBorderStyle(toolkit::TextField::BorderStyle::Bezel);
    field_->setFont(toolkit::Fonts::systemFont(14));
    field_->setText(QString::fromStdString(KX_NavConfigManager::sharedInstance().navUrl()));

    unencrypted_ = new QCheckBox(QString::fromUtf8("允许未加密登录（仅限测试服务器）"), view());
    unencrypted_->setObjectName("allowUnencryptedSwitch");
    unencrypted_->setFont(toolkit::Fonts::systemFont(14));
    unencrypted_->setChecked(AppSettings::allowUnencryptedLogin());

    auto* cancel = new toolkit::BarButtonItem(QString::fromUtf8("取消"), [this] { onCancel(); });
    cancel->setObjectName("cancelButton");
    auto* save = new toolkit::BarButtonItem(QString::fromUtf8("保存"), [this] { onSave(); });
    save->setObjectName("saveButton");
    navigationItem()->setLeftBarButtonItem(cancel);
    navigationItem()->setRightBarButtonItem(save);
    layoutSubviews();
    field_->becomeFirstResponder();
}

void NavConfigSettingVC::layoutSubviews() {
    if (!heading_) return;
    toolkit::setFrame(heading_, 10, 20, width() - 20, 20);
    // Stacked from y 20: the heading at 20–40, the field at 50–75 and the checkbox at 90–114.
    toolkit::setFrame(field_, 10, 20 + 20 + 10, width() - 20, 25);
    toolkit::setFrame(unencrypted_, 10, 20 + 20 + 10 + 25 + 15, width() - 20, 24);
}

bool NavConfigSettingVC::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const double now = toolkit::DelayedCalls::now();
        if (!(mouse->modifiers() & Qt::AltModifier)) {
            // A release without Alt resets the count, so all three clicks must hold Alt.
            taps_ = 0;
        } else {
            // A click counts only within 0.3 seconds of the previous one. Releases at 0.0, 0.2 and
            // 0.45 give counts 1, 2 and 3 and open the prompt, while a gap of 0.4 starts again at
            // 1. A negative lastTap_ counts as no earlier click.
            taps_ = (lastTap_ >= 0 && now - lastTap_ <= 0.3) ? taps_ + 1 : 1;
            lastTap_ = now;
            if (taps_ == 3) {
                taps_ = 0;
                debugSetting();
            }
        }
    }
    // Returns false, so the release still reaches the view.
    return false;
}

void NavConfigSettingVC::onCancel() {
    if (navigationController()) navigationController()->dismissViewControllerAnimated(true);
    else dismissViewControllerAnimated(true);
}

void NavConfigSettingVC::onSave() {
    const std::string address = field_->text().trimmed().toStdString();
    // Only a completely empty field is rejected here.
    if (field_->text().isEmpty()) {
        (new toolkit::AlertView(QString(), QString::fromUtf8("请输入有效的Nav地址!"), nullptr, QString::fromUtf8("确定")))
            ->show();
        return;
    }
    ProgressHUD::showHUDAddedTo(view(), true);
    KX_NavConfigManager& config = KX_NavConfigManager::sharedInstance();
    // The current address is kept so that a failed check can restore it in both the field and the
    // store.
    const std::string old = config.navUrl();
    ZarvoUserCacheManager::shareInstance().setAppObject(field_->text().toStdString(),
                                                        KX_NavConfigManager::kNavUrlKey);
    // The unencrypted-login choice is saved and applied to the XMPP manager at once. It is not
    // rolled back if the address check fails.
    AppSettings::setBool(AppSettings::kAllowUnencryptedLoginKey, unencrypted_->isChecked());
    XmppImManager::sharedInstance()->setAllowUnencryptedLogin(unencrypted_->isChecked());
    QPointer<NavConfigSettingVC> self(this);
    base::GlobalQueue::shared()->async([self, old] {
        // Both managers refresh on the background queue, but only the first call's result decides
        // success.
        const bool ok = KX_NavConfigManager::sharedInstance().updateNavigationConfigWithCheck(true);
        KX_IMManager::sharedInstance()->updateNavigationConfig();
        base::MainQueue::shared()->async([self, old, ok] {
            // If the screen was closed in the meantime, nothing more happens.
            if (!self) return;
            ProgressHUD::hideAllHUDsForView(self->view(), true);
            if (ok) {
                // On success, onCancel closes the screen.
                self->onCancel();
                return;
            }
            self->field_->setText(QString::fromStdString(old));
            ZarvoUserCacheManager::shareInstance().setAppObject(old, KX_NavConfigManager::kNavUrlKey);
            (new toolkit::AlertView(QString(), QString::fromUtf8("设置的Nav地址无效!"), nullptr, QString::fromUtf8("确定")))
                ->show();
        });
    });
}

void NavConfigSettingVC::debugSetting() {
    const bool debug = KX_NavConfigManager::sharedInstance().debug();
    auto* alert = new toolkit::AlertView(
        QString(), QString::fromUtf8(debug ? "是否要切换到线上环境？" : "是否要切换到测试环境？"), this,
        QString::fromUtf8("取消"), {QString::fromUtf8("确定")});
    alert->setTag(kDebugAlertTag);
    alert->show();
}

void NavConfigSettingVC::alertViewClickedButtonAtIndex(toolkit::AlertView&, int buttonIndex) {
    // Only button index 1 acts. The tag is not checked, because the environment prompt is the only
    // alert that names this screen as delegate.
    if (buttonIndex != 1) return;
    const bool debug = KX_NavConfigManager::sharedInstance().debug();
    // Stores 1 when the app is currently live and 0 when it is in test, flipping the environment.
    // onSave then checks the address in the field under the new setting.
    ZarvoUserCacheManager::shareInstance().setAppObject(debug ? 0 : 1, KX_NavConfigManager::kDebugKey);
    onSave();
}
