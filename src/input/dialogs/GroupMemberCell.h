#pragma once
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

#include <string>

class QLabel;
namespace toolkit {
class ImageView;
}

// A member row of the mention picker: the compact conversation row, 60
// points high, with the member's head image and name (no unread badge,
// preview text or time).
class GroupMemberCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    static constexpr double kCellHeight = 60;

    explicit GroupMemberCell(const QString& reuseIdentifier);

    void setJid(const std::string& jid) { jid_ = jid; }
    const std::string& jid() const { return jid_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& name() const { return name_; }
    // Fills the row: head image and name.
    void refreshUI();

    QLabel* nameLabel() const { return nameLabel_; }

protected:
    void layoutSubviews() override;

private:
    std::string jid_;
    std::string name_;
    toolkit::ImageView* head_;
    QLabel* nameLabel_;
};
