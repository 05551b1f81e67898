#pragma once
#include "base/Clock.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace toolkit {

// Recognises a press held still on a widget for minimumPressDuration (0.5 s
// of clock time): the action hears Began then, and Ended when the press is
// released (Cancelled when it moves away first, which also stops a press
// that has not begun).
class LongPressGestureRecognizer : public QObject {
    Q_OBJECT
public:
    enum class State { Began, Ended, Cancelled };

    LongPressGestureRecognizer(QWidget* view,
                               std::function<void(LongPressGestureRecognizer&, State)> action);
    ~LongPressGestureRecognizer() override;

    QWidget* view() const { return view_; }
    double minimumPressDuration() const { return duration_; }
    void setMinimumPressDuration(double seconds) { duration_ = seconds; }
    QPointF location() const { return location_; }

    // Counts the long presses that have begun in the process: a tap whose
    // press saw one begin was taken by it and is no tap.
    static uint64_t beganCount();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> view_;
    std::function<void(LongPressGestureRecognizer&, State)> action_;
    double duration_ = 0.5;
    base::TimerId timer_ = 0;
    bool began_ = false;
    QPointF location_;
};

}  // namespace toolkit
