#include "app/tabs/CustomTabBarButton.h"

#include <QLabel>
#include <QPainter>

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
    // Centred, then 15 points higher (the top inset of -15).
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2 - 15, size.width(),
                        size.height());
    painter.drawImage(target, image);
}
