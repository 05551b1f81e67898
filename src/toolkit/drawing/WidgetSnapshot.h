#pragma once
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QWidget>

class QPainter;

namespace toolkit {

// Pictures of widgets (what QWidget::grab and QWidget::render give) that
// leave the widgets painting on screen as before.
//
// To draw widgets that were never shown, Qt first hands them their pending
// move and resize events, with the widget's updates switched off meanwhile.
// A widget created or taken in during such an event (a list's rows made by
// its first layout, a view made for the new width) inherits that switch, and
// keeps it when Qt turns its parent's updates back on: on screen it is never
// painted again (pictures still show it, so only a real window tells).
// Every picture taken here gives such widgets their updates back.
class WidgetSnapshot {
public:
    static QPixmap grab(QWidget* widget, const QRect& area = QRect(QPoint(0, 0), QSize(-1, -1)));
    static void render(QWidget* widget, QPainter* painter, const QPoint& offset = QPoint(),
                       const QRegion& region = QRegion(),
                       QWidget::RenderFlags flags = QWidget::DrawWindowBackground | QWidget::DrawChildren);

    // Turns updates back on for `root` and the widgets under it that lost
    // them that way: switched off without anyone asking (setUpdatesEnabled)
    // under a parent that has them. Gives how many widgets got them back.
    static int restoreUpdates(QWidget* root);
};

}  // namespace toolkit
