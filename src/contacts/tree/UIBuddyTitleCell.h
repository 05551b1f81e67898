#pragma once
#include "toolkit/lists/TableViewCell.h"

#include <cstdint>
#include <string>

class ArrowView;
class QLabel;
class UnreadBadge;

// A department row of the organisation tree: an arrow that turns a quarter
// when the department opens, and the department's name, indented 22 points
// per level below the first. 38 points high.
class UIBuddyTitleCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    static constexpr double kHeight = 38;
    static constexpr double kTurnDuration = 0.2;

    explicit UIBuddyTitleCell(const QString& reuseIdentifier);

    const std::string& jid() const { return jid_; }
    void setJid(const std::string& jid) { jid_ = jid; }
    const std::string& userName() const { return userName_; }
    void setUserName(const std::string& name) { userName_ = name; }
    int32_t notReadCount() const { return notReadCount_; }
    int32_t nLevel() const { return nLevel_; }
    void setNLevel(int32_t level) { nLevel_ = level; }
    bool isExpand() const { return isExpand_; }

    void initSubControls();
    void refresh();
    // Turns the arrow to the state (0.2 s, ease-out); nothing when the row
    // shows that state already.
    void setExpanded(bool expanded);

    ArrowView* parentLayer() const { return arrow_; }
    QLabel* nameLabel() const { return nameLabel_; }
    UnreadBadge* notReadNumButton() const { return badge_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string jid_;
    std::string userName_;
    int32_t notReadCount_ = 0;
    int32_t nLevel_ = 0;
    bool isExpand_ = false;
    ArrowView* arrow_;
    QLabel* nameLabel_ = nullptr;
    UnreadBadge* badge_ = nullptr;
    QLabel* prefrence_ = nullptr;
};
