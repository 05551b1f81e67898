#include "contacts/session/RunsText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

RunsText::RunsText() : color_(Qt::black) {}

bool RunsText::setRuns(TextRuns runs) {
    if (runs == runs_) return false;
    runs_ = std::move(runs);
    layout();
    return true;
}

bool RunsText::setFont(const QFont& font) {
    if (font == font_) return false;
    font_ = font;
    layout();
    return true;
}

bool RunsText::setColor(const QColor& color) {
    if (color == color_) return false;
    color_ = color;
    layout();
    return true;
}

bool RunsText::setWidth(int width) {
    if (width == width_) return false;
    width_ = width;
    layout();
    return true;
}

void RunsText::layout() {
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
    const QFontMetricsF metrics(font_);
    shown_ = metrics.horizontalAdvance(whole) <= width_ ? whole : metrics.elidedText(whole, Qt::ElideRight, width_);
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
    layout_.setFont(font_);
    layout_.setFormats(shownFormats);
    layout_.beginLayout();
    QTextLine line = layout_.createLine();
    if (line.isValid()) line.setLineWidth(std::max(0, width_) + metrics.maxWidth());
    layout_.endLayout();
}

void RunsText::draw(QPainter& painter, const QPointF& at, double height) const {
    if (shown_.isEmpty()) return;
    painter.save();
    painter.setPen(color_);
    const double y = (height - layout_.boundingRect().height()) / 2;
    layout_.draw(&painter, at + QPointF(0, y));
    painter.restore();
}
