#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

// The drawn parts of a conversation row: the name, the time, the draft mark,
// the unread badge and the hairline under the row, painted by one widget
// that lies under the row's avatar and preview. A widget per part made every
// row costly to make, show and paint. The row sets the parts and their
// frames and calls update(); painting only draws.
class SessionRowFace : public QWidget {
    Q_OBJECT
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
    struct Badge {
        QString text;
        QFont font;
        QColor fill;
        double radius = 9;
        QRectF frame;
        bool shown = false;
    };
    struct Mark {
        QImage image;
        QRectF frame;
        bool shown = false;
    };

    explicit SessionRowFace(QWidget* parent = nullptr);

    Text& name() { return name_; }
    const Text& name() const { return name_; }
    Text& time() { return time_; }
    const Text& time() const { return time_; }
    Badge& badge() { return badge_; }
    const Badge& badge() const { return badge_; }
    Mark& draft() { return draft_; }
    const Mark& draft() const { return draft_; }
    void setLine(const QRectF& frame, const QColor& color);
    QRectF lineFrame() const { return line_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Text name_;
    Text time_;
    Badge badge_;
    Mark draft_;
    QRectF line_;
    QColor lineColor_;
};
