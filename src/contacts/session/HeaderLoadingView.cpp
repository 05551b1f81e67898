#include "contacts/session/HeaderLoadingView.h"

#include "contacts/common/ContactImages.h"

#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QPointer>

HeaderLoadingView::HeaderLoadingView(const QRectF& frame, QWidget* parent)
    : QWidget(parent),
      background_(new toolkit::ImageView(ContactImages::named("header_loading_bg.png"), this)),
      light_(new toolkit::ImageView(ContactImages::named("header_loading.png"), this)) {
    setObjectName("HeaderLoadingView");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    toolkit::setFrame(this, frame);
    toolkit::setFrame(light_, -kLightWidth, 0, kLightWidth, kHeight);
    cross();
}

void HeaderLoadingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    toolkit::setFrame(background_, 0, 0, width(), kHeight);
}

double HeaderLoadingView::lightX() const { return toolkit::frame(light_).x(); }

void HeaderLoadingView::cross() {
    toolkit::setFrame(light_, -kLightWidth, 0, kLightWidth, kHeight);
    QPointer<HeaderLoadingView> self(this);
    animation_ = toolkit::Animator::animate(
        this, kCrossing, toolkit::Animator::Curve::EaseInOut,
        [this](double t) { toolkit::setFrame(light_, -kLightWidth + t * (width() + 2 * kLightWidth), 0, kLightWidth, kHeight); },
        [self](bool finished) {
            if (self && finished) self->cross();
        });
}
