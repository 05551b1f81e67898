#include "contacts/session/RunsLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

RunsLabel::RunsLabel(QWidget* parent) : QWidget(parent), color_(Qt::black) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RunsLabel::setRuns(TextRuns runs) {
    if (runs == runs_) return;
    runs_ = std::move(runs);
    layoutText();
}

void RunsLabel::setTextColor(const QColor& color) {
    color_ = color;
    layoutText();
}

void RunsLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A label made hidden gets its resize when first shown; the text laid
    // out for this width already stands.
    if (width() != laidOutWidth_) layoutText();
}

void RunsLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) layoutText();
}

void RunsLabel::layoutText() {
    QString whole;
    QList<QTextLayout::FormatRange> formats;
    for (const auto& run : runs_) {
        QString piece = run.text;
        piece.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(whole.size());
        range.length = static_cast<int>(piece.size());
        range.format.setForeground(run.color.isValid() ? run.color : color_);
        formats.append(range);
        whole += piece;
    }
    const QFontMetricsF metrics(font());
    shown_ = metrics.horizontalAdvance(whole) <= width() ? whole
                                                          : metrics.elidedText(whole, Qt::ElideRight, width());
    // The cut text keeps the colours of what it keeps; "…" takes the colour
    // of the piece it replaces.
    const int kept = shown_.endsWith(QChar(0x2026)) && shown_ != whole ? static_cast<int>(shown_.size()) - 1
                                                                      : static_cast<int>(shown_.size());
    QList<QTextLayout::FormatRange> shownFormats;
    for (auto range : formats) {
        if (range.start >= static_cast<int>(shown_.size())) break;
        if (range.start + range.length > kept) range.length = static_cast<int>(shown_.size()) - range.start;
        shownFormats.append(range);
    }
    layout_.setText(shown_);
    layout_.setFont(font());
    layout_.setFormats(shownFormats);
    layout_.beginLayout();
    QTextLine line = layout_.createLine();
    if (line.isValid()) line.setLineWidth(std::max(0, width()) + metrics.maxWidth());
    layout_.endLayout();
    laidOutWidth_ = width();
    update();
}

void RunsLabel::paintEvent(QPaintEvent*) {
    if (shown_.isEmpty()) return;
    QPainter painter(this);
    painter.setPen(color_);
    const double y = (height() - layout_.boundingRect().height()) / 2;
    layout_.draw(&painter, QPointF(0, y));
}
