#pragma once
#include <QWidget>

#include <functional>

class QPainter;

// What slides in a swipe row: it fills its background and then lets the row
// draw its own parts on it (a row that draws its texts needs no widget per
// text).
class SwipeContentView : public QWidget {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&)>;
    SwipeContentView(Painter painter, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter painter_;
};
