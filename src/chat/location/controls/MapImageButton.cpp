/*
 * A button with no drawn frame or text: each paint picks one picture name from the selected and
 * pressed states and stretches that image over the whole widget.
 */
#include "chat/location/controls/MapImageButton.h"

#include "toolkit/drawing/ImageBundle.h"

#include <QPainter>

MapImageButton::MapImageButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void MapImageButton::setImages(const QString& normal, const QString& highlighted, const QString& selected) {
    normal_ = normal;
    highlighted_ = highlighted;
    selectedName_ = selected;
    update();
}

void MapImageButton::setSelected(bool selected) {
    selected_ = selected;
    update();
}

QString MapImageButton::currentImageName() const {
    // Selected wins over pressed, and pressed wins over normal. A state with an empty name falls
    // through to the next one.
    if (selected_ && !selectedName_.isEmpty()) return selectedName_;
    if (isDown() && !highlighted_.isEmpty()) return highlighted_;
    return normal_;
}

void MapImageButton::paintEvent(QPaintEvent*) {
    const QString name = currentImageName();
    // With no normal picture set, the button draws nothing.
    if (name.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is stretched to the widget's rectangle, so its aspect ratio is not kept.
    p.drawImage(rect(), toolkit::ImageBundle::shared().image(name));
}
