/*
 * Declares the row the forwarding picker uses for a group found by search: the picker dequeues or
 * creates it under the GROUPCONTACT_LIST identifier, sets the user name and group ID, and then
 * calls refrash to fill it.
 */
#pragma once
#include "toolkit/lists/TableViewCell.h"

#include <string>

class QLabel;
class UnreadBadge;
namespace toolkit {
class ImageView;
}

// A group's row: the round group image, the name and the unread badge of
// the group's conversation.
class UIGroupViewCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit UIGroupViewCell(const QString& reuseIdentifier);

    static double getCellHeightForGroupName(const std::string& name);

    const std::string& userName() const { return userName_; }
    void setUserName(const std::string& name) { userName_ = name; }
    const std::string& groupID() const { return groupID_; }
    void setGroupID(const std::string& groupId) { groupID_ = groupId; }
    void refrash();

    QLabel* nameLabel() const { return name_; }
    UnreadBadge* badge() const { return badge_; }

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The picker sets this from the group row's Name field.
    std::string userName_;
    std::string groupID_;
    toolkit::ImageView* image_;
    QLabel* name_;
    UnreadBadge* badge_;
};
