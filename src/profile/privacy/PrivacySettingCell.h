#pragma once
#include "profile/privacy/PrivacySettingItem.h"

#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

class QLabel;
namespace toolkit {
class ImageView;
}

// A row of the privacy screen: its title, a tick when its setting is in
// force; the question-and-answer row also carries a disclosure arrow and,
// when in force, the question.
class PrivacySettingCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit PrivacySettingCell(const QString& reuseIdentifier);
    // Chat font size + 32.
    static double getCellHeight();
    void setItem(const PrivacySettingItem& item) { item_ = item; }
    const PrivacySettingItem& item() const { return item_; }
    void refreshUI();

    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* descLabel() const { return descLabel_; }
    toolkit::ImageView* selectedImageView() const { return selectedImageView_; }

protected:
    void layoutSubviews() override;

private:
    PrivacySettingItem item_;
    QLabel* titleLabel_;
    QLabel* descLabel_;
    toolkit::ImageView* selectedImageView_;
};
