/*
 * Draws an image nine-sliced into any rectangle. Cap insets cut the image and the target at the
 * same distances in points. Each of the nine pieces is then copied from image pixels to target
 * points, so the corners keep their size and the rest stretches.
 */
#include "general/categories/ResizableImage.h"

#include <QPainter>

#include <array>

ResizableImage::ResizableImage(QImage image, EdgeInsets capInsets)
    : image_(std::move(image)), capInsets_(capInsets)
{
}

QSizeF ResizableImage::size() const
{
    return image_.deviceIndependentSize();
}

void ResizableImage::drawInRect(QPainter& painter, const QRectF& rect) const
{
    if (image_.isNull()) {
        return;
    }
    // drawImage reads its source rectangle in pixels, so the point edges are multiplied by this
    // ratio.
    const double scale = image_.devicePixelRatio();
    const QSizeF natural = size();
    // Column and row edges of the nine pieces, in the image (points) and in
    // the target.
    const std::array<double, 4> sourceX = {0, capInsets_.left, natural.width() - capInsets_.right, natural.width()};
    const std::array<double, 4> sourceY = {0, capInsets_.top, natural.height() - capInsets_.bottom, natural.height()};
    const std::array<double, 4> targetX = {rect.left(), rect.left() + capInsets_.left, rect.right() - capInsets_.right,
                                           rect.right()};
    const std::array<double, 4> targetY = {rect.top(), rect.top() + capInsets_.top, rect.bottom() - capInsets_.bottom,
                                           rect.bottom()};
    // Example: a 30×20-point image at scale 2 with left and right insets of 10 has source columns
    // 0, 20, 40 and 60 px. A 100-point-wide target has columns at +0, +10, +90 and +100, so the
    // middle 10 points stretch to 80.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF source(QPointF(sourceX[column] * scale, sourceY[row] * scale),
                                QPointF(sourceX[column + 1] * scale, sourceY[row + 1] * scale));
            const QRectF target(QPointF(targetX[column], targetY[row]), QPointF(targetX[column + 1], targetY[row + 1]));
            // Zero insets, or a target smaller than the insets, give empty or inverted pieces, and
            // these are skipped.
            if (source.width() > 0 && source.height() > 0 && target.width() > 0 && target.height() > 0) {
                painter.drawImage(target, image_, source);
            }
        }
    }
}
