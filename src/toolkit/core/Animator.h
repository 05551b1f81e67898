#pragma once
#include <QRectF>

#include <cstdint>
#include <functional>

class QObject;
class QWidget;

namespace toolkit {

using AnimationId = uint64_t;

// Animations on the project's clock: a step function is called with the
// eased progress from 0 to 1, about 60 times a second of clock time, and with
// exactly 1 at the end. A test advances the virtual clock by the duration and
// sees the end state. An animation belongs to an owner object and ends
// (unfinished) when the owner is destroyed.
class Animator {
public:
    enum class Curve { Linear, EaseIn, EaseOut, EaseInOut };

    static AnimationId animate(QObject* owner, double duration, Curve curve,
                               std::function<void(double)> step,
                               std::function<void(bool finished)> done = {});
    // Moves a widget's frame (toolkit::setFrame) from where it is to `to`.
    static AnimationId animateFrame(QWidget* widget, const QRectF& to, double duration,
                                    Curve curve = Curve::EaseInOut,
                                    std::function<void(bool finished)> done = {});

    // Jumps to the end state and reports it finished.
    static void finish(AnimationId id);
    // Stops where it is and reports it unfinished.
    static void cancel(AnimationId id);
    static void cancelAll(QObject* owner);
    static bool isRunning(AnimationId id);

    static double ease(Curve curve, double t);
};

}  // namespace toolkit
