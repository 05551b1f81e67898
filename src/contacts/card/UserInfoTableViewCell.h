#pragma once
#include "toolkit/lists/TableViewCell.h"

class QLabel;
namespace toolkit {
class ImageView;
class TextField;
}

// Told when the head image of a header row is tapped.
class UserInfoTableViewCellDelegate {
public:
    virtual ~UserInfoTableViewCellDelegate() = default;
    virtual void onUserHeaderClick() {}
};

// A user's header row (100 points): the head image, the name and the id
// text. Its opener fills them.
class UserInfoTableViewCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit UserInfoTableViewCell(const QString& reuseIdentifier);

    UserInfoTableViewCellDelegate* delegate() const { return delegate_; }
    void setDelegate(UserInfoTableViewCellDelegate* delegate) { delegate_ = delegate; }
    toolkit::ImageView* icon() const { return icon_; }
    toolkit::TextField* nameLabel() const { return name_; }
    QLabel* IDLabel() const { return id_; }

protected:
    void layoutSubviews() override;

private:
    UserInfoTableViewCellDelegate* delegate_ = nullptr;
    toolkit::ImageView* icon_;
    toolkit::TextField* name_;
    QLabel* id_;
};
