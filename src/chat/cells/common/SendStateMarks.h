#pragma once
#include <QRectF>

#include <cstdint>

class QWidget;
namespace toolkit {
class ActivityIndicatorView;
}

// The send state of an own message beside its bubble: the spinner turning
// in `marks` while it is being sent (state 1), the failed mark there once it
// failed (state 3), neither otherwise.
class SendStateMarks {
public:
    SendStateMarks() = delete;

    static void show(int32_t state, const QRectF& marks, toolkit::ActivityIndicatorView* spinner, QWidget* failed);
    // The usual place: 30 x 30, its right edge on the bubble's left edge,
    // its bottom 5 above the bubble's bottom.
    static QRectF besideBubble(const QRectF& bubble);
};
