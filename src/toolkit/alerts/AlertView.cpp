/*
 * Builds a centred alert, 270 wide, with the cancel button first. Exactly two buttons share one
 * row; any other count is stacked.
 */
#include "toolkit/alerts/AlertView.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>

namespace toolkit {

namespace {
constexpr int kWidth = 270;
constexpr int kButtonHeight = 44;
constexpr int kPadding = 16;
}  // namespace

AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
    : AlertBase(AlertRecord::Kind::Alert, title, message), delegate_(delegate) {
    if (auto* object = dynamic_cast<QObject*>(delegate)) {
        delegateObject_ = object;
        delegateIsObject_ = true;
    }
    QStringList titles;
    // Example: cancel "No" with others "Yes" gives No, Yes, with cancel index 0. With no cancel
    // title, cancel index is -1 and the others start at index 0.
    if (!cancelButtonTitle.isEmpty()) titles << cancelButtonTitle;
    titles << otherButtonTitles;
    setButtons(titles, cancelButtonTitle.isEmpty() ? -1 : 0);
}

AlertViewDelegate* AlertView::delegate() const {
    // A destroyed QObject delegate reads as null, so reportClick then calls nobody.
    if (delegateIsObject_ && !delegateObject_) return nullptr;
    return delegate_;
}

void AlertView::reportClick(int index) {
    if (AlertViewDelegate* d = delegate()) d->alertViewClickedButtonAtIndex(*this, index);
}

void AlertView::layoutBox() {
    const int textW = kWidth - 2 * kPadding;
    // The text sits 20 below the top edge, and a 4 gap separates the title from the message.
    int y = kPadding + 4;
    if (!titleLabel_->isHidden()) {
        const int h = titleLabel_->heightForWidth(textW);
        titleLabel_->setGeometry(kPadding, y, textW, h);
        y += h + 4;
    }
    if (!messageLabel_->isHidden()) {
        const int h = messageLabel_->heightForWidth(textW);
        messageLabel_->setGeometry(kPadding, y, textW, h);
        y += h;
    }
    // After the last text line comes a 16 gap, then the first button row.
    y += kPadding;
    const int n = buttons_.size();
    if (n == 2) {
        buttons_[0]->setGeometry(0, y, kWidth / 2, kButtonHeight);
        // The right button takes kWidth - kWidth / 2, so an odd width would give it the extra
        // pixel; at 270 both halves are 135.
        buttons_[1]->setGeometry(kWidth / 2, y, kWidth - kWidth / 2, kButtonHeight);
        y += kButtonHeight;
    } else {
        for (auto* b : buttons_) {
            b->setGeometry(0, y, kWidth, kButtonHeight);
            y += kButtonHeight;
        }
    }
    // Centred both ways; a 375 by 667 window with a 150-high box puts it at (52, 258).
    box_->setGeometry((width() - kWidth) / 2, (height() - y) / 2, kWidth, y);
}

}  // namespace toolkit
