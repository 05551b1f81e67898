#pragma once
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

class QLabel;

// The settings screen's log-out row: one label as wide as the screen and as
// high as the row, its text centred.
class LogOutTableViewCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit LogOutTableViewCell(const QString& reuseIdentifier);
    QLabel* label() const { return label_; }

protected:
    void layoutSubviews() override;

private:
    QLabel* label_;
};
