/*
 * Builds the too-short notice's icon and label once from the frame's size. showBriefly shows the
 * notice above its siblings and queues a delayed call that hides it again.
 */
#include "general/overlays/VoiceTimeRemindView.h"

#include "im/overlays/VoiceOverlayLayout.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>
#include <QPointer>

namespace {

// The system's light grey: white at two thirds.
const QColor kLightGrey = QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3);

void placeFrame(QWidget* view, const VoiceOverlayLayout::Frame& f) {
    toolkit::setFrame(view, f.x, f.y, f.width, f.height);
}

}  // namespace

VoiceTimeRemindView::VoiceTimeRemindView(const QRectF& frame, QWidget* parent) : QWidget(parent) {
    setObjectName("voiceTimeRemindView");
    toolkit::setFrame(this, frame);
    doSubViewInit(frame.width(), frame.height());
}

void VoiceTimeRemindView::doSubViewInit(double w, double h) {
    // kLightGrey is set as the whole view's background.
    toolkit::setBackgroundColor(this, kLightGrey);
    imageView_ = new toolkit::ImageView(toolkit::ImageBundle::shared().image(VoiceOverlayLayout::kTooShortImage), this);
    imageView_->setObjectName("imageView");
    placeFrame(imageView_, VoiceOverlayLayout::tooShortIcon(w, h));
    textLabel_ = new QLabel(QString::fromUtf8(VoiceOverlayLayout::kTooShortText), this);
    textLabel_->setObjectName("textLabel");
    textLabel_->setFont(toolkit::Fonts::systemFont(VoiceOverlayLayout::kTooShortFontSize));
    textLabel_->setAlignment(Qt::AlignCenter);
    placeFrame(textLabel_, VoiceOverlayLayout::tooShortLabel(w, h));
}

void VoiceTimeRemindView::showBriefly() {
    // raise puts the notice above its sibling widgets so it is not hidden behind them.
    show();
    raise();
    // The QPointer becomes null if the view is destroyed before the delay ends, so the delayed
    // hide then does nothing.
    QPointer<VoiceTimeRemindView> self(this);
    toolkit::DelayedCalls::after(this, VoiceOverlayLayout::kTooShortSeconds, [self] {
        if (self) self->hide();
    }, "hideTooShort");
}
