/*
 * Builds the signature editor: a white panel with a text view and a remaining-count label, plus a
 * "完成" button in the navigation bar. Every proposed edit passes through shouldChangeTextInRange,
 * which rejects edits over the limit with an alert, treats a typed newline as a save, and
 * otherwise updates the count. onDoneClick saves the text through the IM manager for the manager's
 * last jid and leaves the screen only when that save succeeds. viewWillAppear shows the bar and
 * fills the text from playholder_; viewWillDisappear hides the bar again.
 */
#include "contacts/card/MySignatureViewController.h"

#include "contacts/common/ContactsIm.h"
#include "contacts/common/LabelStyle.h"
#include "contacts/common/LimitedTextView.h"

#include "general/categories/UIColorUtility.h"
#include "im/manager/KX_IMManager.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include <QLabel>
#include <QPushButton>

namespace {

void showSignatureAlert(const QString& title, const QString& message, const QString& button) {
    (new toolkit::AlertView(title, message, nullptr, button))->show();
}

}  // namespace

MySignatureViewController::MySignatureViewController(QWidget* parent) : ZarvoViewController(parent) {
    setObjectName("MySignatureViewController");
}

void MySignatureViewController::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(this, toolkit::rgba(0xEBEBF1));
    setTitle(QStringLiteral("个性签名"));
    // The holder is 44 high and the button 30 high, so placing it at y 7 centres it vertically
    // ((44 - 30) / 2 = 7).
    auto* holder = new QWidget;
    holder->resize(60, 44);
    doneButton_ = new QPushButton(QStringLiteral("完成"), holder);
    doneButton_->setObjectName("doneButton");
    doneButton_->setGeometry(0, 7, 60, 30);
    doneButton_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; text-align: right; }")
                                   .arg(UIColorUtility::zarvoIconSelectColor().name()));
    connect(doneButton_, &QPushButton::clicked, this, [this] { onDoneClick(); });
    navigationItem()->setRightBarButtonItem(new toolkit::BarButtonItem(holder));

    panel_ = new QWidget(view());
    toolkit::setBackgroundColor(panel_, Qt::white);
    textView_ = new LimitedTextView(panel_);
    textView_->setObjectName("textView");
    textView_->setFont(toolkit::Fonts::systemFont(18));
    textView_->setFrameShape(QFrame::NoFrame);
    textView_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; }")
                                 .arg(UIColorUtility::zarvoTextBlackColor().name()));
    // The text view takes an edit only when this returns true, so the limit, the count and the
    // newline-as-save all come from this one check.
    textView_->setShouldChange([this](int location, int length, const QString& replacement) {
        return shouldChangeTextInRange(location, length, replacement);
    });
    fontCountLabel_ = new QLabel(QStringLiteral("30"), panel_);
    fontCountLabel_->setObjectName("fontCountLabel");
    fontCountLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelStyle::setColor(fontCountLabel_, UIColorUtility::zarvoTextLightColor());
    layoutSubviews();
}

void MySignatureViewController::layoutSubviews() {
    // Layout can be asked for before viewDidLoad has built the panel; nothing is laid out until
    // then.
    if (!panel_) return;
    toolkit::setFrame(panel_, 0, 15, width(), 90);
    toolkit::setFrame(textView_, 15, 10, width() - 30, 70);
    // The label ends 10 points from the right edge and at the panel's bottom (70 + 20 = 90), over
    // the lower part of the text view.
    toolkit::setFrame(fontCountLabel_, width() - 40, 70, 30, 20);
}

void MySignatureViewController::viewWillAppear(bool animated) {
    ZarvoViewController::viewWillAppear(animated);
    if (navigationController()) navigationController()->setNavigationBarHidden(false, animated);
    // With no playholder set, the editor opens empty and the count shows 30.
    const QString text = QString::fromStdString(playholder_.value_or(""));
    textView_->setText(text);
    showCount(static_cast<int>(text.size()));
    textView_->setFocus();
}

void MySignatureViewController::viewWillDisappear(bool animated) {
    ZarvoViewController::viewWillDisappear(animated);
    if (navigationController()) navigationController()->setNavigationBarHidden(true, animated);
}

void MySignatureViewController::showCount(int length) {
    // A longer text set elsewhere shows how much must go (a negative count).
    fontCountLabel_->setText(QString::number(kLimit - length));
}

bool MySignatureViewController::shouldChangeTextInRange(int, int length, const QString& replacement) {
    // The length the text would have after the edit. For example, with 28 characters, replacing a
    // 2-character selection by 5 characters gives 28 - 2 + 5 = 31, which is over 30 and is
    // refused.
    const int after =
        static_cast<int>(textView_->acceptedText().size()) - length + static_cast<int>(replacement.size());
    if (after > kLimit) {
        showSignatureAlert(QStringLiteral("温馨提示"), QStringLiteral("亲，最多只能输入30个字儿哦~"), QStringLiteral("晓得了！"));
        return false;
    }
    // The length check runs first, so a newline typed at 30 characters shows the limit alert
    // instead of saving.
    if (replacement == QLatin1String("\n")) {
        onDoneClick();
        return false;
    }
    // The count is set from the computed length before the edit is applied.
    showCount(after);
    return true;
}

void MySignatureViewController::onDoneClick() {
    const QString text = textView_->acceptedText();
    if (text.isEmpty()) {
        showSignatureAlert(QStringLiteral("提示"), QStringLiteral("您并没有写下任何东西~"), QStringLiteral("俺 know~"));
        return;
    }
    auto manager = ContactsIm::manager();
    // A missing manager counts as a failed save.
    const bool saved = manager && manager->updateUserSignatureForUser(manager->getLastJid(), text.toStdString());
    if (!saved) {
        showSignatureAlert(QStringLiteral("提示"), QStringLiteral("个性签名保存失败，请稍后再试。"), QStringLiteral("确定"));
        return;
    }
    // Only a successful save leaves the screen; every failure keeps the editor open.
    if (navigationController()) navigationController()->popViewControllerAnimated(true);
}
