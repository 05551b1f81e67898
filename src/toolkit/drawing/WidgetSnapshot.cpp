/*
 * Takes pictures of widgets through QWidget::grab and QWidget::render, then walks the widget's
 * whole subtree. Each widget whose updates are off only by inheritance gets them turned back on.
 * restoreUpdatesUnder recurses depth-first over child widgets and counts the widgets it changed. A
 * null widget or painter gives an empty pixmap or does nothing.
 */
#include "toolkit/drawing/WidgetSnapshot.h"

#include <QPainter>

namespace toolkit {

namespace {

// Switched off by inheritance only, while the parent (if any) has updates.
bool lostUpdatesByInheritance(const QWidget* widget) {
    // A widget switched off explicitly carries WA_ForceUpdatesDisabled and is left alone; one with
    // updates on needs nothing.
    if (!widget->testAttribute(Qt::WA_UpdatesDisabled) || widget->testAttribute(Qt::WA_ForceUpdatesDisabled))
        return false;
    const QWidget* parent = widget->parentWidget();
    // Windows and parentless widgets qualify outright; otherwise only when the parent's own
    // updates are on, so a subtree under a switched-off parent stays off.
    return widget->isWindow() || !parent || parent->updatesEnabled();
}

int restoreUpdatesUnder(QWidget* widget) {
    int restored = 0;
    if (lostUpdatesByInheritance(widget)) {
        // Turns them on down the tree too, and repaints.
        widget->setUpdatesEnabled(true);
        ++restored;
    }
    // Children are visited after their parent is restored, so descendants that the parent's
    // restore already turned on no longer qualify and are not counted again.
    for (QObject* child : widget->children()) {
        if (auto* childWidget = qobject_cast<QWidget*>(child)) restored += restoreUpdatesUnder(childWidget);
    }
    return restored;
}

}  // namespace

QPixmap WidgetSnapshot::grab(QWidget* widget, const QRect& area) {
    if (!widget) return {};
    QPixmap picture = widget->grab(area);
    restoreUpdates(widget);
    return picture;
}

void WidgetSnapshot::render(QWidget* widget, QPainter* painter, const QPoint& offset, const QRegion& region,
                            QWidget::RenderFlags flags) {
    if (!widget || !painter) return;
    widget->render(painter, offset, region, flags);
    restoreUpdates(widget);
}

int WidgetSnapshot::restoreUpdates(QWidget* root) {
    return root ? restoreUpdatesUnder(root) : 0;
}

}  // namespace toolkit
