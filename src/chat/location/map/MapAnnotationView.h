#pragma once
#include "chat/location/map/MapAnnotation.h"

#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

// The view of one annotation on the map. Its content stands around the
// annotated point: contentBounds() is that rectangle in points with the
// point at (0, 0) (a pin's tip, a marker's foot), and the map keeps the view
// there as the map moves. Views are reused by identifier, as table cells
// are: the map hands out a spare one for a new annotation of the same kind.
class MapAnnotationView : public QWidget {
    Q_OBJECT
public:
    MapAnnotationView(MapAnnotationPtr annotation, QString reuseIdentifier, QWidget* parent = nullptr);

    const MapAnnotationPtr& annotation() const { return annotation_; }
    void setAnnotation(MapAnnotationPtr annotation) { annotation_ = std::move(annotation); }
    const QString& reuseIdentifier() const { return reuseIdentifier_; }

    QRectF contentBounds() const { return contentBounds_; }
    void setContentBounds(const QRectF& bounds);
    // Places a child by its frame around the point.
    void placeContent(QWidget* child, const QRectF& frameAroundPoint);

    bool canShowCallout() const { return canShowCallout_; }
    void setCanShowCallout(bool on) { canShowCallout_ = on; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    // Where a callout's pointer meets the view, around the point.
    virtual QPointF calloutAnchor() const { return {0, contentBounds_.top()}; }
    // Called by the map once the view stands on the map for its annotation.
    virtual void didAddToMap(bool animated) {}

    // What a tap on the view does (the map selects its annotation).
    void setTapHandler(std::function<void()> handler) { onTap_ = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MapAnnotationPtr annotation_;
    QString reuseIdentifier_;
    QRectF contentBounds_{-10, -10, 20, 20};
    bool canShowCallout_ = false;
    bool selected_ = false;
    bool pressed_ = false;
    std::function<void()> onTap_;
};
