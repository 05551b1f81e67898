#pragma once
#include "toolkit/lists/TableViewCell.h"

#include <functional>
#include <string>

class QLabel;
namespace toolkit {
class ToggleSwitch;
}

// The user card's push row: "user_push" and a switch for whether the
// contact's messages are pushed. A tap asks the XMPP layer at once; when the
// server refuses, the switch slides back.
class SinglePushSettingCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit SinglePushSettingCell(const QString& reuseIdentifier);

    // The chat font size + 32.
    static double getCellHeight();

    const std::string& jid() const { return jid_; }
    void setJid(const std::string& jid) { jid_ = jid; }
    bool pushOn() const { return pushOn_; }
    void setPushOn(bool on) { pushOn_ = on; }
    // Told the new state once the server has taken a change.
    void setOnChange(std::function<void(bool)> changed) { onChange_ = std::move(changed); }
    void refreshUI();

    toolkit::ToggleSwitch* pushSwitch() const { return switch_; }
    QLabel* titleLabel() const { return title_; }

protected:
    void layoutSubviews() override;

private:
    void switchTapped();

    std::string jid_;
    bool pushOn_ = false;
    std::function<void(bool)> onChange_;
    QWidget* panel_;
    QLabel* title_;
    toolkit::ToggleSwitch* switch_;
    QWidget* line_;
};
