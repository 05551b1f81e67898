/*
 * Positions a widget so that its annotated point falls at (0, 0) of contentBounds_, keeps the
 * widget's size equal to those bounds, and turns a press followed by a release inside it into the
 * tap handler call.
 */
#include "chat/location/map/MapAnnotationView.h"

#include "toolkit/core/Frame.h"

#include <QMouseEvent>

MapAnnotationView::MapAnnotationView(MapAnnotationPtr annotation, QString reuseIdentifier, QWidget* parent)
    : QWidget(parent), annotation_(std::move(annotation)), reuseIdentifier_(std::move(reuseIdentifier)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The widget starts at the default 20×20 bounds centred on the point.
    resize(contentBounds_.size().toSize());
}

void MapAnnotationView::setContentBounds(const QRectF& bounds) {
    contentBounds_ = bounds;
    resize(bounds.size().toSize());
}

void MapAnnotationView::placeContent(QWidget* child, const QRectF& frameAroundPoint) {
    if (child->parentWidget() != this) child->setParent(this);
    // Frames given relative to the point are shifted into widget coordinates. For example, with
    // bounds (−10, −10, 20, 20), the frame (−5, −5, 10, 10) becomes (5, 5, 10, 10).
    toolkit::setFrame(child, frameAroundPoint.translated(-contentBounds_.topLeft()));
}

// The animated flag is ignored; only the state is stored.
void MapAnnotationView::setSelected(bool selected, bool) { selected_ = selected; }

void MapAnnotationView::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void MapAnnotationView::mouseReleaseEvent(QMouseEvent* event) {
    // A tap counts only if a left-button press started on this view and the release lands inside
    // it. pressed_ is cleared before the handler runs.
    const bool tapped = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (tapped && onTap_) onTap_();
}
