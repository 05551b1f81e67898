#pragma once
#include "general/markup/TextFramesetter.h"

#include <QPointF>
#include <QRectF>

#include <vector>

class QPainter;

// The lines of a framesetter's text that fit in a rectangle, laid out at its
// width from its top: what one draw of a label shows. Coordinates are the
// label's (top-down, in points).
class TextFrame {
public:
    struct Line {
        int layoutIndex = 0;  // line of the framesetter's layout
        int start = 0;        // string range of the line
        int length = 0;
        QPointF origin;       // baseline start
        double ascent = 0;
        double descent = 0;
        double width = 0;     // typographic width of its text
        double textX = 0;     // where its text starts (alignment, direction)

        double top() const { return origin.y() - ascent; }
        double bottom() const { return origin.y() + descent; }
        bool containsIndex(int index) const { return start <= index && index < start + length; }
        bool meets(int from, int count) const { return start < from + count && from < start + length; }
    };

    TextFrame() = default;
    // Lines are taken while they fit the rectangle's height.
    TextFrame(const TextFramesetterPtr& framesetter, const QRectF& rect);

    bool isValid() const { return framesetter_ != nullptr; }
    const QRectF& rect() const { return rect_; }
    const std::vector<Line>& lines() const { return lines_; }
    // The end of the text the frame shows.
    int visibleEnd() const;

    // The rectangle of the line's text (typographic bounds).
    QRectF lineRect(const Line& line) const;
    // The character under x on the line (its string index), or -1.
    int stringIndexAt(const Line& line, double x) const;
    // Left and right edge of the characters [from, from + count) on the line.
    std::pair<double, double> span(const Line& line, int from, int count) const;

    void draw(QPainter& painter) const;

private:
    TextFramesetterPtr framesetter_;
    QRectF rect_;
    std::vector<Line> lines_;
};
