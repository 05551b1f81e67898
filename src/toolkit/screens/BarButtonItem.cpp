/*
 * Holds a bar item's title, image, optional custom view and action, and emits changed only when
 * the enabled state or the title actually changes, so listeners rebuild only on real changes.
 */
#include "toolkit/screens/BarButtonItem.h"

namespace toolkit {

BarButtonItem::BarButtonItem(const QString& title, std::function<void()> action, QObject* parent)
    : QObject(parent), title_(title), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(const QImage& image, std::function<void()> action, QObject* parent)
    : QObject(parent), image_(image), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(QWidget* customView, QObject* parent)
    : QObject(parent), customView_(customView) {
    // The view stays hidden until a bar adopts it and shows it.
    if (customView_) customView_->hide();
}

BarButtonItem::~BarButtonItem() {
    // Because customView_ is a QPointer, a view already deleted elsewhere yields null here, and
    // the delete does nothing.
    delete customView_.data();
}

void BarButtonItem::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    emit changed();
}

void BarButtonItem::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    emit changed();
}

void BarButtonItem::trigger() {
    // Disabled items ignore triggers, and so do items built from a custom view, which have no
    // action.
    if (enabled_ && action_) action_();
}

}  // namespace toolkit
