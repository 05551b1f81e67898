#pragma once
#include <string>

class InputPopView;

// Who hears the text input dialog's outcome. The dialog closes itself after
// either call.
class InputPopViewDelegate {
public:
    virtual ~InputPopViewDelegate() = default;
    // "确定": the text as typed, possibly empty.
    virtual void inputPopViewWillBackWithText(InputPopView* view, const std::string& text) = 0;
    // "取消", or a tap on the dimmed area.
    virtual void cancelForInputPopView(InputPopView* view) = 0;
};
