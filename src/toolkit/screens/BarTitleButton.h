#pragma once
#include <QToolButton>

namespace toolkit {

// A navigation bar's button: flat, drawn as the style draws a tool button
// but without the panel a pointer resting on it would raise, which hid a
// white title on a coloured bar. Pressing still shows.
class BarTitleButton : public QToolButton {
public:
    explicit BarTitleButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace toolkit
