#pragma once
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

class QLabel;
namespace toolkit {
class ImageView;
}

// The me tab's header row (no list shows it): my avatar, name, account line
// and a QR icon on a white panel.
class MySelfHeaderCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit MySelfHeaderCell(const QString& reuseIdentifier);
    // Chat font size + 62.
    static double getCellHeight();
    void refreshUI();

    toolkit::ImageView* headerImageView() const { return headerImageView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* accountLabel() const { return accountLabel_; }
    toolkit::ImageView* qrCodeImageView() const { return qrCodeImageView_; }

private:
    QWidget* rootView_;
    toolkit::ImageView* headerImageView_;
    QLabel* titleLabel_;
    QLabel* accountLabel_;
    toolkit::ImageView* qrCodeImageView_;
};
