#pragma once
#include "toolkit/lists/TableViewCell.h"

#include <memory>

class FriendSettingItem;
class QLabel;
namespace toolkit {
class ImageView;
}

// A row of the friend privacy settings: the mode's title, a check mark on
// the chosen one, and on the question row (with a disclosure mark) the
// question while it is chosen.
class FriendSettingCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit FriendSettingCell(const QString& reuseIdentifier);

    // The chat font size + 32.
    static double getCellHeight();

    const std::shared_ptr<FriendSettingItem>& item() const { return item_; }
    void setItem(std::shared_ptr<FriendSettingItem> item) { item_ = std::move(item); }
    void refreshUI();

    QLabel* titleLabel() const { return title_; }
    QLabel* descLabel() const { return desc_; }
    toolkit::ImageView* selectedImageView() const { return check_; }

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<FriendSettingItem> item_;
    QLabel* title_;
    QLabel* desc_;
    toolkit::ImageView* check_;
};
