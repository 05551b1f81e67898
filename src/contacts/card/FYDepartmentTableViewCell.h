#pragma once
#include "toolkit/lists/TableViewCell.h"

class QLabel;

// A title and a value on several lines (the tablet card's department row).
// Its opener sets the texts and fonts.
class FYDepartmentTableViewCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit FYDepartmentTableViewCell(const QString& reuseIdentifier);

    QLabel* TitleLabel() const { return title_; }
    QLabel* departmentLabel() const { return department_; }

protected:
    void layoutSubviews() override;

private:
    QLabel* title_;
    QLabel* department_;
};
