/*
 * Places a fixed 40-point title at x 20 and a wrapping department label that runs from x 65 to 10
 * points short of the right edge, both 50 points tall.
 */
#include "contacts/card/FYDepartmentTableViewCell.h"

#include "toolkit/core/Frame.h"

#include <QLabel>

FYDepartmentTableViewCell::FYDepartmentTableViewCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier), title_(new QLabel(contentView())), department_(new QLabel(contentView())) {
    setObjectName("FYDepartmentTableViewCell");
    title_->setObjectName("TitleLabel");
    department_->setObjectName("departmentLabel");
    department_->setWordWrap(true);
}

void FYDepartmentTableViewCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    toolkit::setFrame(title_, 20, 0, 40, 50);
    toolkit::setFrame(department_, 65, 0, width() - 75, 50);
}
