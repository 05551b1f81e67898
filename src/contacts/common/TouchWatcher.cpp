#include "contacts/common/TouchWatcher.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QWidget>

TouchWatcher::TouchWatcher(QWidget* view, std::function<void(const QPointF&)> onTouch)
    : QObject(view), view_(view), onTouch_(std::move(onTouch)) {
    QCoreApplication::instance()->installEventFilter(this);
}

TouchWatcher::~TouchWatcher() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool TouchWatcher::eventFilter(QObject* watched, QEvent* event) {
    const bool focusIn = event->type() == QEvent::FocusIn;
    if ((!focusIn && event->type() != QEvent::MouseButtonPress) || !view_ || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != view_ && !view_->isAncestorOf(widget)) return false;
    if (focusIn) {
        // Sent while Qt delivers the press, just before the press itself.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) focusedByPress_ = widget;
        return false;
    }
    auto* press = static_cast<QMouseEvent*>(event);
    // A press travels up from the widget under it: it is told once.
    if (press->timestamp() == lastTimestamp_ && press->globalPosition() == lastGlobal_) return false;
    lastTimestamp_ = press->timestamp();
    lastGlobal_ = press->globalPosition();
    QPointer<TouchWatcher> self(this);  // the screen may close on the touch
    if (onTouch_) onTouch_(view_->mapFromGlobal(press->globalPosition()));
    if (self) focusedByPress_ = nullptr;
    return false;
}

bool TouchWatcher::pressFocused(const QWidget* field) const {
    return field && focusedByPress_ && (focusedByPress_ == field || field->isAncestorOf(focusedByPress_));
}
