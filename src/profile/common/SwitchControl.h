#pragma once
#include <QAbstractButton>

// An on/off switch: a rounded track with a knob, green when on. A tap
// flips it and emits toggled (as a user's change); setOn changes it without
// that signal, optionally sliding the knob on the project's clock.
class SwitchControl : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchControl(QWidget* parent = nullptr);
    bool isOn() const { return isChecked(); }
    void setOn(bool on, bool animated);
    QSize sizeHint() const override { return {51, 31}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    double knob_ = 0;  // 0 off, 1 on
};
