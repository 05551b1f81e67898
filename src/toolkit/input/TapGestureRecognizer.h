#pragma once
#include "base/Clock.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace toolkit {

// Recognises taps (or double taps) on a widget: a press and release inside it
// without moving more than 10 points; for n taps, each next press within
// 0.3 s of clock time. A recogniser can wait for another to fail first
// (requireToFail): a single tap that shares its widget with a double tap then
// fires 0.3 s after the tap, unless the double tap was recognised meanwhile.
// A press that a long press took (one began while it was held) is no tap.
// The widget's own handling of the events goes on as usual.
class TapGestureRecognizer : public QObject {
    Q_OBJECT
public:
    static constexpr double kTapInterval = 0.3;

    TapGestureRecognizer(QWidget* view, std::function<void(TapGestureRecognizer&)> action,
                         int numberOfTaps = 1);
    ~TapGestureRecognizer() override;

    QWidget* view() const { return view_; }
    int numberOfTapsRequired() const { return taps_; }
    void requireToFail(TapGestureRecognizer* other);
    // Where the last tap was, in the view's coordinates.
    QPointF location() const { return location_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

signals:
    void recognized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fire();
    void reset();

    QPointer<QWidget> view_;
    std::function<void(TapGestureRecognizer&)> action_;
    int taps_;
    int count_ = 0;
    bool pressed_ = false;
    bool enabled_ = true;
    QPointF pressAt_;
    uint64_t longPressesAtPress_ = 0;
    QPointF location_;
    double lastRelease_ = 0;
    base::TimerId pending_ = 0;
    QPointer<TapGestureRecognizer> mustFail_;
};

}  // namespace toolkit
