#pragma once
#include "toolkit/lists/TableViewCell.h"

#include "base/Value.h"

class QLabel;
namespace toolkit {
class ImageView;
}

// A user found by the friend search (60 points): head image, name and
// description, with a disclosure mark.
class AddSomeCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit AddSomeCell(const QString& reuseIdentifier);

    static double getCellHeight() { return 60; }

    const base::Value& userInfoDic() const { return userInfoDic_; }
    void setUserInfoDic(const base::Value& row) { userInfoDic_ = row; }
    void refreshUI();

    QLabel* nameLabel() const { return name_; }
    QLabel* descLabel() const { return desc_; }

protected:
    void layoutSubviews() override;

private:
    base::Value userInfoDic_;
    toolkit::ImageView* head_;
    QLabel* name_;
    QLabel* desc_;
    QWidget* line_;
};
