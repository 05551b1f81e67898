/*
 * Picks the lines of a framesetter's layout that fit a rectangle and puts their positions in the
 * label's coordinates. Hit-testing, span and draw ask the framesetter for its layout again at the
 * same width and find each line by layoutIndex. The framesetter keeps its lines while that width
 * still serves, so these calls reuse one layout.
 */
#include "general/markup/TextFrame.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {
// Room for rounding when deciding whether a line fits.
constexpr double kFitSlack = 0.5;
}

TextFrame::TextFrame(const TextFramesetterPtr& framesetter, const QRectF& rect) : framesetter_(framesetter), rect_(rect)
{
    if (!framesetter_ || framesetter_->attributedString().isEmpty()) {
        return;
    }
    QTextLayout* layout = framesetter_->layoutAt(rect.width());
    const QPointF base = layout->position();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine l = layout->lineAt(i);
        // A line's y is relative to the layout's position, which is relative to the rectangle's
        // top. The first line that overruns the bottom by more than half a point ends the frame,
        // and no later line is taken.
        const double top = rect.y() + base.y() + l.y();
        if (top + l.height() > rect.bottom() + kFitSlack) {
            break;
        }
        Line line;
        line.layoutIndex = i;
        line.start = l.textStart();
        line.length = l.textLength();
        line.origin = QPointF(rect.x() + base.x() + l.x(), top + l.ascent());
        line.ascent = l.ascent();
        line.descent = l.descent();
        line.width = l.naturalTextWidth();
        line.textX = rect.x() + base.x() + l.naturalTextRect().x();
        lines_.push_back(line);
    }
}

int TextFrame::visibleEnd() const
{
    return lines_.empty() ? 0 : lines_.back().start + lines_.back().length;
}

QRectF TextFrame::lineRect(const Line& line) const
{
    return QRectF(line.textX, line.top(), line.width, line.ascent + line.descent);
}

int TextFrame::stringIndexAt(const Line& line, double x) const
{
    QTextLayout* layout = framesetter_->layoutAt(rect_.width());
    const QTextLine l = layout->lineAt(line.layoutIndex);
    // Removes the offset added to origin: an origin.x of 30 with l.x() 2 puts the layout at 28, so
    // an x of 40 becomes 12.
    const double local = x - (line.origin.x() - l.x());
    const int index = l.xToCursor(local, QTextLine::CursorOnCharacter);
    // Kept within the line's own characters; for an empty line the upper bound is its start.
    return std::clamp(index, line.start, std::max(line.start, line.start + line.length - 1));
}

std::pair<double, double> TextFrame::span(const Line& line, int from, int count) const
{
    QTextLayout* layout = framesetter_->layoutAt(rect_.width());
    const QTextLine l = layout->lineAt(line.layoutIndex);
    const int a = std::max(from, line.start);
    const int b = std::min(from + count, line.start + line.length);
    const double offset = line.origin.x() - l.x();
    const double xa = l.cursorToX(a) + offset;
    const double xb = l.cursorToX(b) + offset;
    return {std::min(xa, xb), std::max(xa, xb)};
}

void TextFrame::draw(QPainter& painter) const
{
    if (lines_.empty()) {
        return;
    }
    QTextLayout* layout = framesetter_->layoutAt(rect_.width());
    painter.save();
    framesetter_->applyPen(painter);
    const QPointF base = rect_.topLeft();
    for (const Line& line : lines_) {
        layout->lineAt(line.layoutIndex).draw(&painter, base + layout->position());
    }
    painter.restore();
}
