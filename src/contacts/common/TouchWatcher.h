#pragma once
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>

class QWidget;

// Tells a screen about every press inside its view before the press goes on
// to the widget under it (what a tap recogniser that refuses every touch
// does on a phone): once per press, with the point in the view.
class TouchWatcher : public QObject {
    Q_OBJECT
public:
    TouchWatcher(QWidget* view, std::function<void(const QPointF&)> onTouch);
    ~TouchWatcher() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> view_;
    std::function<void(const QPointF&)> onTouch_;
    quint64 lastTimestamp_ = 0;
    QPointF lastGlobal_;
};
