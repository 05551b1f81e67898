#pragma once
// TableViewCell::tableView() needs the table complete.
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

class QLabel;
namespace toolkit {
class ImageView;
}

// A row of the picker's place list: the place's name, its address below it
// in a lighter colour, a thin separator and the check mark of the chosen
// place. A long name or address is shortened to fit the row.
class LocationCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    static constexpr const char* kCheckImage = "locaton_checked.png";

    explicit LocationCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& detail);
    // Shows or hides the check mark.
    void setCellSelect(bool selected);
    bool isCellSelected() const;

    QLabel* titleLabel() const { return title_; }
    QLabel* detailLabel() const { return detail_; }
    toolkit::ImageView* checkView() const { return check_; }

protected:
    void layoutSubviews() override;

private:
    QLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
    QWidget* line_ = nullptr;
    toolkit::ImageView* check_ = nullptr;
    QString fullTitle_;
    QString fullDetail_;
};
