/*
 * Sizes a bubble to its title and up to two subtitle lines, then paints a rounded body joined to a
 * downward pointer with the text inside. setTexts() does all measuring, eliding and line breaking
 * and stores the results. paintEvent() only redraws those stored strings, rebuilding the same
 * fonts so that its metrics match those used for sizing.
 */
#include "chat/location/map/MapCalloutView.h"

#include "toolkit/core/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPadding = 10;
constexpr double kLineGap = 3;
constexpr double kTitleSize = 15;
constexpr double kSubtitleSize = 12;

// The text in at most `lines` lines of `width`, the last one shortened.
QStringList calloutLines(const QString& text, const QFont& font, double width, int lines) {
    QStringList out;
    if (text.isEmpty()) return out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // Once the last allowed line is reached, all remaining text from that line's start is
        // elided into it, so any overflow ends with an ellipsis instead of being dropped.
        if (out.size() == lines - 1) {
            out.append(QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // Trimming removes the whitespace the layout broke at.
        out.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

}  // namespace

MapCalloutView::MapCalloutView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName("calloutView");
}

void MapCalloutView::setTexts(const QString& title, const QString& subtitle) {
    title_ = title;
    subtitle_ = subtitle;
    const QFont titleFont = toolkit::Fonts::boldSystemFont(kTitleSize);
    const QFont subtitleFont = toolkit::Fonts::systemFont(kSubtitleSize);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    const double inner = kMaximumWidth - 2 * kPadding;
    // Text width is rounded up plus 1 and capped at 240 (260 minus padding). The subtitle can
    // widen the result but never past the cap.
    double width = std::min(inner, std::ceil(titleMetrics.horizontalAdvance(title)) + 1);
    if (!subtitle.isEmpty()) width = std::max(width, std::min(inner, std::ceil(subtitleMetrics.horizontalAdvance(subtitle)) + 1));
    // For example, a 100.3-point title with no subtitle gives width 102, a view 122 wide and 20 +
    // title height + 8 high. A very short title is widened to 40.
    width = std::max(width, 40.0);
    shownTitle_ = titleMetrics.elidedText(title, Qt::ElideRight, width);
    shownSubtitle_ = calloutLines(subtitle, subtitleFont, width, 2);
    double height = kPadding * 2 + titleMetrics.height();
    if (!shownSubtitle_.isEmpty()) height += kLineGap + shownSubtitle_.size() * subtitleMetrics.height();
    resize(static_cast<int>(std::ceil(width + 2 * kPadding)), static_cast<int>(std::ceil(height + kPointerHeight)));
    update();
}

void MapCalloutView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a point puts the 1-point border on whole pixels. The body stops
    // kPointerHeight above the bottom, leaving room for the pointer.
    const QRectF body(0.5, 0.5, width() - 1, height() - kPointerHeight - 1);
    QPainterPath path;
    path.addRoundedRect(body, 8, 8);
    QPainterPath pointer;
    const double mid = width() / 2.0;
    // The pointer's base, 16 points wide, starts 1 point inside the body so that the union has no
    // seam. Its tip touches the bottom centre.
    pointer.moveTo(mid - kPointerHeight, body.bottom() - 1);
    pointer.lineTo(mid, height() - 0.5);
    pointer.lineTo(mid + kPointerHeight, body.bottom() - 1);
    pointer.closeSubpath();
    // After the union, the border outlines body and pointer as a single shape, with no line across
    // the pointer's base.
    path = path.united(pointer);
    p.setPen(QPen(QColor(0, 0, 0, 50), 1));
    p.setBrush(Qt::white);
    p.drawPath(path);

    const QFont titleFont = toolkit::Fonts::boldSystemFont(kTitleSize);
    const QFont subtitleFont = toolkit::Fonts::systemFont(kSubtitleSize);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    double y = kPadding;
    p.setPen(QColor(0x22, 0x22, 0x22));
    p.setFont(titleFont);
    p.drawText(QPointF(kPadding, y + titleMetrics.ascent()), shownTitle_);
    // The gap is added even without a subtitle, but nothing is drawn after it in that case.
    y += titleMetrics.height() + kLineGap;
    p.setPen(QColor(0x77, 0x77, 0x77));
    p.setFont(subtitleFont);
    for (const QString& line : shownSubtitle_) {
        p.drawText(QPointF(kPadding, y + subtitleMetrics.ascent()), line);
        y += subtitleMetrics.height();
    }
}
