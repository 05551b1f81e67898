#pragma once

class QWidget;

namespace toolkit {
class TextField;
}

// The common look of fields and views on the login, group and chat screens.
class KXViewHelper {
public:
    KXViewHelper() = delete;

    static constexpr double kCornerRadius = 3;
    static constexpr double kLeftInset = 10;

    // Corners of radius 3, contents clipped to them, no border.
    static void setRadiusToView(QWidget* view);
    // An empty left view 10 points wide, always shown: the text and the
    // placeholder start 10 points in.
    static void setTextFieldLeftView(toolkit::TextField* textField);
};
