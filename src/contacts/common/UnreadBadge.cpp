#include "contacts/common/UnreadBadge.h"

#include "general/categories/UIColorUtility.h"

#include <QPainter>
#include <QPainterPath>

UnreadBadge::UnreadBadge(QWidget* parent) : QLabel(parent), fill_(UIColorUtility::velkoRedColor()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAlignment(Qt::AlignCenter);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    hide();
}

QString UnreadBadge::textFor(int64_t count) {
    if (count < 1) return {};
    if (count >= 100) return QStringLiteral("99+");
    return QString::number(count);
}

void UnreadBadge::setCount(int64_t count) {
    count_ = count;
    setText(textFor(count));
    setVisible(count >= 1);
}

double UnreadBadge::textWidth() const { return QFontMetricsF(font()).horizontalAdvance(text()); }

void UnreadBadge::setFillColor(const QColor& color) {
    fill_ = color;
    update();
}

void UnreadBadge::setCornerRadius(double radius) {
    radius_ = radius;
    update();
}

void UnreadBadge::setTitleInsets(double left, double top) {
    insetLeft_ = left;
    insetTop_ = top;
    update();
}

double UnreadBadge::leftInsetFor(int64_t count) {
    if (count >= 100) return 4;
    if (count >= 10) return 2;
    return 0;
}

void UnreadBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw(painter, QRectF(rect()), fill_, radius_, font(), text(), insetLeft_, insetTop_);
}

void UnreadBadge::draw(QPainter& painter, const QRectF& rect, const QColor& fill, double radius, const QFont& font,
                       const QString& text, double insetLeft, double insetTop) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath patch;
    const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2.0);
    patch.addRoundedRect(rect, r, r);
    painter.fillPath(patch, fill);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(rect.translated(insetLeft / 2, insetTop / 2), Qt::AlignCenter, text);
    painter.restore();
}
