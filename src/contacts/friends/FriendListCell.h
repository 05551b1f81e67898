#pragma once
#include "toolkit/lists/TableViewCell.h"

#include "base/Value.h"

#include <string>

class QLabel;
class UnreadBadge;
namespace toolkit {
class ImageView;
}

// A friend's row: the round head image (grey unless online or away), the
// name, the description on as many lines as it needs and the unread badge
// of the one-to-one conversation; a bottom line unless it is the last
// friend.
class FriendListCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit FriendListCell(const QString& reuseIdentifier);

    // The description's height in the system font of f - 6 within the screen
    // width - 70, plus f + 30 (f the chat font size); at least 60.
    static double getCellHeightForDesc(const std::string& desc);

    const base::Value& userInfoDic() const { return userInfoDic_; }
    void setUserInfoDic(const base::Value& row) { userInfoDic_ = row; }
    bool isLast() const { return isLast_; }
    void setIsLast(bool last) { isLast_ = last; }
    void refreshUI();

    QLabel* nameLabel() const { return name_; }
    QLabel* descLabel() const { return desc_; }
    UnreadBadge* badge() const { return badge_; }
    toolkit::ImageView* headImage() const { return head_; }
    QWidget* bottomLine() const { return line_; }

protected:
    void layoutSubviews() override;

private:
    base::Value userInfoDic_;
    bool isLast_ = false;
    toolkit::ImageView* head_;
    QLabel* name_;
    QLabel* desc_;
    UnreadBadge* badge_;
    QWidget* line_;
};
