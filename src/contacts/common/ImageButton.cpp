/*
 * Paints the picture centred in the frame, using the highlighted one while pressed if it exists. A
 * picture larger than the frame shrinks to fit but keeps its proportions.
 */
#include "contacts/common/ImageButton.h"

#include <QPainter>

ImageButton::ImageButton(const QImage& normal, const QImage& highlighted, QWidget* parent)
    : QAbstractButton(parent), normal_(normal), highlighted_(highlighted) {
    setFocusPolicy(Qt::TabFocus);
}

void ImageButton::paintEvent(QPaintEvent*) {
    const QImage& image = isDown() && !highlighted_.isNull() ? highlighted_ : normal_;
    if (image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF size = image.deviceIndependentSize();
    // A 100 x 50 picture in a 60 x 60 button is drawn 60 x 30.
    size.scale(size.boundedTo(QSizeF(width(), height())), Qt::KeepAspectRatio);
    painter.drawImage(QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()),
                      image);
}
