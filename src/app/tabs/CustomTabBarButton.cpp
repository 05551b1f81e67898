#include "app/tabs/CustomTabBarButton.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>

CustomTabBarButton::CustomTabBarButton(QWidget* parent) : QAbstractButton(parent) {}

void CustomTabBarButton::setSelected(bool selected) {
    selected_ = selected;
    applyTitleColor();
    update();
}

void CustomTabBarButton::setNormalImage(const QImage& image) {
    normal_ = image;
    update();
}

void CustomTabBarButton::setSelectedImage(const QImage& image) {
    selectedImage_ = image;
    update();
}

void CustomTabBarButton::setTitleNormalColor(const QColor& color) {
    titleNormal_ = color;
    applyTitleColor();
}

void CustomTabBarButton::setTitleHighlightedColor(const QColor& color) {
    titleHighlighted_ = color;
    applyTitleColor();
}

void CustomTabBarButton::applyTitleColor() {
    if (!barTitleLabel_) return;
    QPalette p = barTitleLabel_->palette();
    p.setColor(QPalette::WindowText, selected_ ? titleHighlighted_ : titleNormal_);
    barTitleLabel_->setPalette(p);
}

void CustomTabBarButton::paintEvent(QPaintEvent*) {
    const QImage& image = (selected_ || isDown()) && !selectedImage_.isNull() ? selectedImage_ : normal_;
    if (image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = image.deviceIndependentSize();
    // Centred across, its bottom 2 points above the title, so both stay
    // whole inside the bar (a phone's top inset of -15 would push the image
    // past the bar's top edge here); without a title, centred, 15 higher.
    const double top = barTitleLabel_ && !barTitleLabel_->isHidden()
                           ? barTitleLabel_->y() - 2 - size.height()
                           : (height() - size.height()) / 2 - 15;
    const QRectF target((width() - size.width()) / 2, std::max(0.0, top), size.width(), size.height());
    painter.drawImage(target, image);
}
