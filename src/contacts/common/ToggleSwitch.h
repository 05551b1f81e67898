#pragma once
#include "toolkit/core/Animator.h"

#include <QAbstractButton>

// An on/off switch (60 x 25 points): a rounded track, green when on, with a
// white knob that slides. A tap flips it and emits clicked(); setOn moves it
// without a signal, at once or sliding on the project's clock.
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
    double knob_ = 0;  // 0 off, 1 on
    toolkit::AnimationId slide_ = 0;
};
