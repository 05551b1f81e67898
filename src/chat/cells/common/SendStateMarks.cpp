/*
 * Places the send-state marks of an own message. `show` picks the spinner or the failed mark by
 * state and puts it in the given rect. `besideBubble` derives that rect from the bubble's frame.
 */
#include "chat/cells/common/SendStateMarks.h"

#include "im/model/Message.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"

void SendStateMarks::show(int32_t state, const QRectF& marks, toolkit::ActivityIndicatorView* spinner,
                          QWidget* failed) {
    if (state == Message::kSending) {
        toolkit::setFrame(spinner, marks);
        spinner->show();
        spinner->startAnimating();
    } else if (state == Message::kFailed) {
        spinner->stopAnimating();
        toolkit::setFrame(failed, marks);
        failed->show();
        failed->raise();
    } else {
        // Any other state stops the spinner but hides neither widget, so a failed mark shown
        // earlier stays visible.
        spinner->stopAnimating();
    }
}

QRectF SendStateMarks::besideBubble(const QRectF& bubble) {
    // Example: a bubble with left 100 and bottom 200 gives (70, 165, 30, 30).
    return QRectF(bubble.left() - 30, bubble.bottom() - 35, 30, 30);
}
