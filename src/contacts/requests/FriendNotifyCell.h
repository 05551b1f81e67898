#pragma once
#include "toolkit/lists/TableViewCell.h"

#include "base/Value.h"

class QLabel;
class QPushButton;
namespace toolkit {
class ImageView;
}

class FriendNotifyCell;

// Told when a request row's agree button is tapped.
class FriendNotifyCellDelete {
public:
    virtual ~FriendNotifyCellDelete() = default;
    virtual void agreeAddFriendWihtUserInfoDic(const base::Value& request) {}
};

// A row of the friend requests (60 points): the requester's head image, name
// and description, and the agree button, which shows the outcome once the
// request was agreed to or refused.
class FriendNotifyCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit FriendNotifyCell(const QString& reuseIdentifier);

    static double getCellHeight() { return 60; }

    FriendNotifyCellDelete* delegate() const { return delegate_; }
    void setDelegate(FriendNotifyCellDelete* delegate) { delegate_ = delegate; }
    const base::Value& userDic() const { return userDic_; }
    void setUserDic(const base::Value& request) { userDic_ = request; }
    void refreshUI();
    void onAgreeClick();

    QLabel* nameLabel() const { return name_; }
    QLabel* descLabel() const { return desc_; }
    QPushButton* openationButton() const { return button_; }

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent* event) override;

private:
    FriendNotifyCellDelete* delegate_ = nullptr;
    base::Value userDic_;
    toolkit::ImageView* head_;
    QLabel* name_;
    QLabel* desc_;
    QPushButton* button_;
};
