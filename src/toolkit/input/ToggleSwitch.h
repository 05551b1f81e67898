#pragma once
#include "toolkit/core/Animator.h"

#include <QAbstractButton>

namespace toolkit {

// An on/off switch: a rounded track, green when on, with a white knob. The
// track keeps its 51 : 31 shape at most as high as its frame and is centred
// in it. A tap (or the space key) flips it, slides the knob on the project's
// clock and emits clicked() and toggled() as a user's change; setOn moves it
// without a signal, at once or sliding.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kSlide = 0.2;

    explicit ToggleSwitch(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on, bool animated = false);
    QSize sizeHint() const override { return QSize(60, 25); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    void slideTo(bool on, bool animated);

    double knob_ = 0;  // 0 off, 1 on
    AnimationId slide_ = 0;
};

}  // namespace toolkit
