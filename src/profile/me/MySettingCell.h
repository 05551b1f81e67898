#pragma once
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

class QLabel;
namespace toolkit {
class ImageView;
}

// The me tab's settings row (no list shows it): a settings icon and "设置".
class MySettingCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit MySettingCell(const QString& reuseIdentifier);
    // Chat font size + 27.
    static double getCellHeight();
    void refreshUI();

    toolkit::ImageView* iconImageView() const { return iconImageView_; }
    QLabel* titleLabel() const { return titleLabel_; }

private:
    QWidget* rootView_;
    toolkit::ImageView* iconImageView_;
    QLabel* titleLabel_;
};
