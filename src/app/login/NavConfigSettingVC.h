#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "toolkit/alerts/AlertView.h"

class QCheckBox;
class QLabel;
namespace toolkit {
class TextField;
}

// The server setting: the address of the navigation service, tried at once
// and kept only when the service answers; a switch that lets credentials
// cross an unencrypted XMPP stream (private test servers); and a hidden
// two-finger triple tap that switches between the production and the test
// environment. A desktop has no second finger: the tap counts as
// two-fingered while Alt is held.
class NavConfigSettingVC : public ZarvoViewController, public toolkit::AlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kDebugAlertTag = 0;

    explicit NavConfigSettingVC(QWidget* parent = nullptr);

    void onSave();
    void onCancel();
    void debugSetting();
    void alertViewClickedButtonAtIndex(toolkit::AlertView& alertView, int buttonIndex) override;

    toolkit::TextField* addressField() const { return field_; }
    QLabel* headingLabel() const { return heading_; }
    QCheckBox* unencryptedSwitch() const { return unencrypted_; }

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* heading_ = nullptr;
    toolkit::TextField* field_ = nullptr;
    QCheckBox* unencrypted_ = nullptr;
    int taps_ = 0;
    double lastTap_ = -1;
};
