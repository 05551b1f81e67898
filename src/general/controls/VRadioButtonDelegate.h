#pragma once
#include <QString>

class VRadioButton;

// Hears the taps on a radio button. Both operations are optional.
class VRadioButtonDelegate {
public:
    virtual ~VRadioButtonDelegate() = default;
    virtual void didSelectedRadioButton(VRadioButton* radio, const QString& groupId) {}
    virtual void didUnSelectedRadioButton(VRadioButton* radio, const QString& groupId) {}
};
