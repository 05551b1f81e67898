#pragma once
#include "contacts/session/RunsText.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// The parts of a conversation row, drawn by the row itself on its sliding
// view: the round avatar, the name, the time, the preview line, the draft
// mark, the unread badge and the hairline under the row. A widget per part
// made every row costly to make, show and paint. The row sets the parts and
// their frames (in the sliding view) and repaints; drawing only draws, each
// part on the whole pixels a widget with its frame would cover.
class SessionRowFace {
public:
    // A line of text in its frame, clipped to it.
    struct Text {
        QString text;
        QFont font;
        QColor color;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        QRectF frame;
        bool shown = true;
    };
    struct Preview {
        RunsText runs;
        QRectF frame;
        bool shown = true;
    };
    struct Badge {
        QString text;
        QFont font;
        QColor fill;
        double radius = 9;
        QRectF frame;
        bool shown = false;
    };
    // A picture filling its frame (scaled to it, or covering it keeping its
    // proportions, cut to rounded corners).
    struct Picture {
        QImage image;
        QRectF frame;
        double radius = 0;
        bool aspectFill = false;
        bool shown = true;
    };

    Picture avatar;
    Text name;
    Text time;
    Preview preview;
    Picture draft;
    Badge badge;
    QRectF line;
    QColor lineColor;

    void draw(QPainter& painter) const;
};
