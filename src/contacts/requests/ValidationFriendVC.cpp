#include "contacts/requests/ValidationFriendVC.h"

#include "contacts/common/ContactsIm.h"
#include "contacts/common/LabelStyle.h"
#include "contacts/common/LimitedTextView.h"
#include "contacts/requests/FriendForms.h"

#include "general/categories/UIColorUtility.h"
#include "im/manager/KX_IMManager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/screens/NavigationController.h"

#include <QLabel>

ValidationFriendVC::ValidationFriendVC(QWidget* parent) : ZarvoViewController(parent) { setObjectName("ValidationFriendVC"); }

void ValidationFriendVC::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    FriendForms::setUp(this, [this] { onDoneClick(); });
    auto* label = new QLabel(QStringLiteral("验证信息："), view());
    label->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 14));
    LabelStyle::setColor(label, UIColorUtility::zarvoTextBlackColor());
    label_ = label;
    textView_ = new LimitedTextView(view());
    textView_->setObjectName("validationTextView");
    textView_->setFont(toolkit::Fonts::systemFont(16));
    textView_->setFrameShape(QFrame::NoFrame);
    textView_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: %1; }")
                                 .arg(UIColorUtility::zarvoTextBlackColor().name()));
    textView_->setText(QStringLiteral("我是"));
    layoutSubviews();
}

void ValidationFriendVC::layoutSubviews() {
    if (!textView_) return;
    toolkit::setFrame(label_, 10, 10, width() - 20, 20);
    toolkit::setFrame(textView_, 10, 40, width() - 20, 120);
}

void ValidationFriendVC::onDoneClick() {
    const QString reason = textView_->text();
    if (reason.isEmpty()) {
        FriendForms::alertEmptyAnswer();
        return;
    }
    if (auto manager = ContactsIm::manager()) manager->validationFriendWihtXmppId(xmppId_, reason.toStdString());
    if (navigationController()) navigationController()->popToRootViewControllerAnimated(true);
}
