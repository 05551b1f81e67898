#pragma once
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

class QLabel;
namespace toolkit {
class ImageView;
}

// The row of my own QR card: its title and a small QR icon (the me tab and
// the profile screen).
class MySelfQRCodeTableViewCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit MySelfQRCodeTableViewCell(const QString& reuseIdentifier);
    // Chat font size + 32.
    static double getCellHeight();
    void refreshUI();

    QLabel* titleLabel() const { return titleLabel_; }
    toolkit::ImageView* icon() const { return icon_; }

private:
    QWidget* rootView_;
    QLabel* titleLabel_;
    toolkit::ImageView* icon_;
};
