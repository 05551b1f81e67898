#pragma once
#include "toolkit/lists/TableViewCell.h"

#include "base/Value.h"

#include <string>

class QLabel;
class RunsLabel;
class UnreadBadge;
namespace toolkit {
class ImageView;
}

// The simpler conversation row (60 points): avatar with the presence mark,
// name in blue, a preview, the time and an unread badge. As the member row
// of the @-member picker (hasAtCell) it shows only the avatar, the mark and
// the name. It refreshes itself on the notifications about its jid.
class SessionCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit SessionCell(const QString& reuseIdentifier);
    ~SessionCell() override;

    static double getCellHeight() { return 60; }

    const std::string& jid() const { return jid_; }
    void setJid(const std::string& jid) { jid_ = jid; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const base::Value& infoDic() const { return infoDic_; }
    void setInfoDic(const base::Value& row) { infoDic_ = row; }
    bool isGroup() const { return isGroup_; }
    void setIsGroup(bool isGroup) { isGroup_ = isGroup; }
    bool hasAtCell() const { return hasAtCell_; }
    void setHasAtCell(bool hasAtCell) { hasAtCell_ = hasAtCell; }
    bool isSystem() const { return isSystem_; }
    void setIsSystem(bool isSystem) { isSystem_ = isSystem; }

    void refreshUI();

    QString nameText() const;
    QString previewText() const;
    QString timeText() const;
    UnreadBadge* badge() const { return badge_; }
    QLabel* presenceMark() const { return prefrence_; }
    toolkit::ImageView* headerView() const { return header_; }

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::string previewFor() const;

    std::string jid_;
    std::string name_;
    base::Value infoDic_;
    bool isGroup_ = false;
    bool hasAtCell_ = false;
    bool isSystem_ = false;

    toolkit::ImageView* header_;
    QLabel* prefrence_;
    QLabel* nameLabel_;
    RunsLabel* content_;
    QLabel* time_;
    UnreadBadge* badge_;
};
