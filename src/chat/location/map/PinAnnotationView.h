#pragma once
#include "chat/location/map/MapAnnotationView.h"

#include <QColor>

// The map's pin: a red head on a needle whose tip is the annotated point;
// it can drop in from above when it is added, and shows its annotation's
// callout when selected.
class PinAnnotationView : public MapAnnotationView {
    Q_OBJECT
public:
    PinAnnotationView(MapAnnotationPtr annotation, QString reuseIdentifier, QWidget* parent = nullptr);

    QColor pinColor() const { return color_; }
    void setPinColor(const QColor& color);
    bool animatesDrop() const { return animatesDrop_; }
    void setAnimatesDrop(bool on) { animatesDrop_ = on; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on);
    // How far above its place the pin still is while it drops (0 when down).
    double dropOffset() const { return drop_; }

    void didAddToMap(bool animated) override;
    // Where the head stands once the pin has landed.
    QPointF calloutAnchor() const override { return {0, -40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    bool animatesDrop_ = false;
    bool highlighted_ = false;
    double drop_ = 0;
};
