/*
 * Copies a wheel event into the list viewport's coordinates and sends it there synchronously. The
 * original event then takes on the viewport's acceptance. Without a list, the event is ignored so
 * that it goes on to the parent.
 */
#include "toolkit/input/WheelForwarding.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWheelEvent>

namespace toolkit {

void forwardWheel(QWheelEvent* event, QAbstractScrollArea* list) {
    if (!list) {
        event->ignore();
        return;
    }
    QWidget* viewport = list->viewport();
    const QPointF at = viewport->mapFromGlobal(event->globalPosition());
    QWheelEvent forwarded(at, event->globalPosition(), event->pixelDelta(), event->angleDelta(), event->buttons(),
                          event->modifiers(), event->phase(), event->inverted(), event->source());
    QApplication::sendEvent(viewport, &forwarded);
    event->setAccepted(forwarded.isAccepted());
}

}  // namespace toolkit
