/*
 * viewDidLoad() picks the background from the message direction, builds the scroll area and the
 * label, and replaces any given layout with a large FullScreenText one when the text is not empty.
 * It then adds a tap that closes the view and lays out once. layoutSubviews() fills the view with
 * the scroll area and re-places the label on each pass.
 */
#include "chat/cells/viewers/PreviewMsgVC.h"

#include "chat/cells/viewers/FullScreenText.h"
#include "general/markup/CTLabel.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/input/TapGestureRecognizer.h"

#include <QScrollArea>

PreviewMsgVC::PreviewMsgVC(QWidget* parent) : toolkit::ViewController(parent) {}

void PreviewMsgVC::viewDidLoad() {
    // With no message, the background is the own-message green.
    const bool received = message_ && message_->messageDirection == Message::kIncoming;
    toolkit::setBackgroundColor(view(), received ? QColor(Qt::white) : toolkit::rgba(kOwnBackground));
    scroll_ = FullScreenText::makeScrollView(view());
    label_ = new CTLabel;
    label_->setObjectName("contentLabel");
    if (message_ && !message_->message.empty()) textCache_ = FullScreenText::layout(*message_);
    new toolkit::TapGestureRecognizer(view(), [this](toolkit::TapGestureRecognizer&) { onClose(); });
    layoutSubviews();
}

void PreviewMsgVC::layoutSubviews() {
    // A layout pass before viewDidLoad() has built the scroll area does nothing.
    if (!scroll_) return;
    toolkit::setFrame(scroll_, QRectF(QPointF(0, 0), view()->size()));
    if (textCache_) FullScreenText::show(*scroll_, *label_, *textCache_);
}

void PreviewMsgVC::onClose() {
    dismissViewControllerAnimated(true);
}
