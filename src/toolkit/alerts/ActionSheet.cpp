/*
 * Builds a sheet whose buttons run destructive, others, cancel, and lays them out as one stack at
 * the foot of the window. Button creation, showing and closing are left to AlertBase. This class
 * adds three things: it tints the destructive button, it lays out the box, and it forwards the
 * clicked index to the delegate.
 */
#include "toolkit/alerts/ActionSheet.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>

namespace toolkit {

namespace {
constexpr int kMargin = 8;
constexpr int kButtonHeight = 57;
}  // namespace

ActionSheet::ActionSheet(const QString& title, ActionSheetDelegate* delegate,
                         const QString& cancelButtonTitle, const QString& destructiveButtonTitle,
                         const QStringList& otherButtonTitles)
    : AlertBase(AlertRecord::Kind::ActionSheet, title, QString()), delegate_(delegate) {
    // A delegate that is also a QObject is tracked by a QPointer, so delegate() can tell once it
    // has been destroyed.
    if (auto* object = dynamic_cast<QObject*>(delegate)) {
        delegateObject_ = object;
        delegateIsObject_ = true;
    }
    QStringList titles;
    if (!destructiveButtonTitle.isEmpty()) {
        destructiveIndex_ = 0;
        titles << destructiveButtonTitle;
    }
    titles << otherButtonTitles;
    int cancel = -1;
    if (!cancelButtonTitle.isEmpty()) {
        cancel = titles.size();
        titles << cancelButtonTitle;
    }
    // Example: destructive "Delete", others "A" and "B", cancel "Cancel" give the buttons Delete,
    // A, B, Cancel, with cancel index 3.
    setButtons(titles, cancel);
    if (destructiveIndex_ == 0)
        buttons_[0]->setStyleSheet(buttons_[0]->styleSheet().replace("#007AFF", "#FF3B30"));
}

ActionSheetDelegate* ActionSheet::delegate() const {
    if (delegateIsObject_ && !delegateObject_) return nullptr;
    return delegate_;
}

void ActionSheet::reportClick(int index) {
    if (ActionSheetDelegate* d = delegate()) d->actionSheetClickedButtonAtIndex(*this, index);
}

void ActionSheet::layoutBox() {
    // The box spans the window less 8 on each side. The title is inset by 16 on each side and
    // padded by 24 in height. Every button is 57 high.
    const int w = width() - 2 * kMargin;
    int y = 0;
    if (!titleLabel_->isHidden()) {
        const int h = titleLabel_->heightForWidth(w - 32) + 24;
        titleLabel_->setGeometry(16, 0, w - 32, h);
        y += h;
    }
    for (auto* b : buttons_) {
        b->setGeometry(0, y, w, kButtonHeight);
        y += kButtonHeight;
    }
    // The box is anchored to the bottom edge. In a 667-high window with a 60-high title and 3
    // buttons, y is 231 and the box top is 667 - 231 - 8 = 428.
    box_->setGeometry(kMargin, height() - y - kMargin, w, y);
}

}  // namespace toolkit
