/*
 * Sets a bubble's picture together with cap insets that tell the bubble which part of the picture
 * stretches. Each overload ends in MenuImageView::setCapInsets.
 */
#include "chat/cells/common/BubblePicture.h"

#include "general/bubble/MenuImageView.h"
#include "general/categories/ResizableImage.h"

#include <algorithm>

void BubblePicture::setStretched(MenuImageView* bubble, const QImage& image, int leftCap, int topCap) {
    const QSizeF size = image.deviceIndependentSize();
    bubble->setImage(image);
    // The right and bottom caps take all but one point after the left and top caps. A 40 by 30
    // image with caps 20 and 15 gets right 19 and bottom 14, leaving one column and one row to
    // stretch. Caps reaching past the image clamp to 0.
    bubble->setCapInsets(QMargins(leftCap, topCap, std::max(0, static_cast<int>(size.width()) - leftCap - 1),
                                  std::max(0, static_cast<int>(size.height()) - topCap - 1)));
}

void BubblePicture::setStretched(MenuImageView* bubble, const ResizableImage& image) {
    const EdgeInsets& caps = image.capInsets();
    bubble->setImage(image.image());
    // Fractional insets are truncated toward zero by the cast.
    bubble->setCapInsets(QMargins(static_cast<int>(caps.left), static_cast<int>(caps.top),
                                  static_cast<int>(caps.right), static_cast<int>(caps.bottom)));
}

void BubblePicture::setStretchedFromMiddle(MenuImageView* bubble, const QImage& image) {
    const QSizeF size = image.deviceIndependentSize();
    // A 40 by 30 image gets left and top caps of 20 and 15, leaving its middle point to stretch.
    setStretched(bubble, image, static_cast<int>(size.width() / 2), static_cast<int>(size.height() / 2));
}
