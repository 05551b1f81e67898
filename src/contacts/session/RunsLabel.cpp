#include "contacts/session/RunsLabel.h"

#include <QEvent>
#include <QPainter>

RunsLabel::RunsLabel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    text_.setFont(font());
    text_.setWidth(width());
}

void RunsLabel::setRuns(TextRuns runs) {
    if (text_.setRuns(std::move(runs))) update();
}

void RunsLabel::setTextColor(const QColor& color) {
    if (text_.setColor(color)) update();
}

void RunsLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A label made hidden gets its resize when first shown; the text laid
    // out for this width already stands.
    if (text_.setWidth(width())) update();
}

void RunsLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && text_.setFont(font())) update();
}

void RunsLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    text_.draw(painter, QPointF(0, 0), height());
}
