#pragma once
#include "base/Value.h"

class InfoEditViewController;

// Told by the field editor when the user taps "完成": {"type": the editor's
// type as a number, "value": the field's text}.
class InfoEditViewControllerDelegate {
public:
    virtual ~InfoEditViewControllerDelegate() = default;
    virtual void infoEditViewControllerWillBackWithInfo(InfoEditViewController& editor, const base::Value& info) = 0;
};
