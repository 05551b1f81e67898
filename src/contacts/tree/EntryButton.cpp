/*
 * Draws the entry button by hand: the icon at a settable origin and the title centred below it.
 * Both setters repaint at once.
 */
#include "contacts/tree/EntryButton.h"

#include <QFontMetricsF>
#include <QPainter>

EntryButton::EntryButton(const QImage& icon, const QString& title, QWidget* parent)
    : QAbstractButton(parent), icon_(icon) {
    setText(title);
    setFocusPolicy(Qt::TabFocus);
}

void EntryButton::setIconOrigin(const QPointF& origin) {
    iconOrigin_ = origin;
    update();
}

void EntryButton::setTitleTop(double top) {
    titleTop_ = top;
    update();
}

void EntryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (isDown()) painter.setOpacity(0.5);
    if (!icon_.isNull()) painter.drawImage(QRectF(iconOrigin_, QSizeF(kIconSide, kIconSide)), icon_);
    painter.setPen(Qt::black);
    painter.setFont(font());
    const double lineHeight = QFontMetricsF(font()).height();
    const double centre = iconOrigin_.x() + kIconSide / 2;
    // The rect spans one button width on each side of the icon's centre, so a wide title stays
    // centred on the icon. For example, an icon at x 19 with side 38 gives a centre of 38.
    const QRectF titleRect(centre - width(), titleTop_, 2.0 * width(), lineHeight);
    painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop, text());
}
