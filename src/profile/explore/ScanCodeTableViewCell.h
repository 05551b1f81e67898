#pragma once
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

class QLabel;
namespace toolkit {
class ImageView;
}

// The scanner row of the me tab (no list shows it), whose height the
// explore list borrows for its own scanner row.
class ScanCodeTableViewCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit ScanCodeTableViewCell(const QString& reuseIdentifier);
    // Chat font size + 32.
    static double getCellHeight();
    void refreshUI();

    toolkit::ImageView* iconView() const { return icon_; }
    QLabel* titleLabel() const { return title_; }

private:
    QWidget* rootView_;
    toolkit::ImageView* icon_;
    QLabel* title_;
};
