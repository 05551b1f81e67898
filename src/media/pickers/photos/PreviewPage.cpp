/*
 * Shows one preview picture in an ImageView that fills the page and grows with the zoom factor.
 * setImage picks the content mode by comparing the picture's logical size with the page.
 * layoutImage centres the view at zoom_ times the page size. Resizes and Ctrl+wheel steps both run
 * that layout again.
 */
#include "media/pickers/photos/PreviewPage.h"

#include "toolkit/core/Colors.h"
#include "toolkit/drawing/ImageView.h"

#include <QWheelEvent>

#include <algorithm>

PreviewPage::PreviewPage(QWidget* parent) : QWidget(parent) {
    toolkit::setBackgroundColor(this, Qt::white);
    imageView_ = new toolkit::ImageView(this);
    imageView_->setObjectName("previewImageView");
    toolkit::setBackgroundColor(imageView_, Qt::white);
}

void PreviewPage::setImage(const QImage& image) {
    imageView_->setImage(image);
    // Dividing by devicePixelRatio compares logical sizes: a 200x200 image at ratio 2 counts as
    // 100x100. Only a picture smaller on both axes is shown centred and unscaled. The page's size
    // at this moment decides the mode, and a later resize keeps it.
    const bool smaller = image.width() / image.devicePixelRatio() < width() &&
                         image.height() / image.devicePixelRatio() < height();
    imageView_->setContentMode(smaller ? toolkit::ImageView::ContentMode::Center
                                       : toolkit::ImageView::ContentMode::AspectFit);
    layoutImage();
}

bool PreviewPage::hasImage() const { return !imageView_->image().isNull(); }

void PreviewPage::setZoomScale(double scale) {
    // Values outside 1..10 are clamped, so further wheel steps past a limit change nothing.
    zoom_ = std::clamp(scale, 1.0, 10.0);
    layoutImage();
}

void PreviewPage::resizeEvent(QResizeEvent*) { layoutImage(); }

void PreviewPage::layoutImage() {
    // At zoom 2 on a 300x400 page the view becomes 600x800 at (-150,-200), spilling equally past
    // every edge.
    const int w = static_cast<int>(width() * zoom_), h = static_cast<int>(height() * zoom_);
    imageView_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void PreviewPage::wheelEvent(QWheelEvent* event) {
    // Without Ctrl the event is ignored and goes on to the parent widgets.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    // The factors 1.25 and 0.8 are inverses, so one notch in and one notch out return to the same
    // scale unless clamping intervened.
    setZoomScale(zoom_ * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
    emit didEndZooming();
}
