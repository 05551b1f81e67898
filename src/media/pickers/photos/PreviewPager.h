#pragma once
#include <QObject>
#include <QPointF>

#include <functional>

class QScrollArea;

// Turns the pages of a picker preview's paging area with a mouse, as a
// finger swipes them: a drag across the area of 50 points or more turns one
// page (to the left: the next one), and each notch of the wheel turns one
// (Ctrl with the wheel stays the page's zoom). The area never rests between
// two pages. `turn` gets +1 for the next page and -1 for the previous one.
class PreviewPager : public QObject {
    Q_OBJECT
public:
    static constexpr double kSwipeDistance = 50;

    PreviewPager(QScrollArea* area, std::function<void(int step)> turn);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(int)> turn_;
    QPointF pressAt_;
    bool pressed_ = false;
    int wheelDelta_ = 0;
};
