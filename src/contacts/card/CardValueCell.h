#pragma once
#include "toolkit/lists/TableViewCell.h"

class QLabel;

// A row of the user card with a title on the left and its value on the
// right (the id, the department on as many lines as it needs).
class CardValueCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit CardValueCell(const QString& reuseIdentifier);

    QLabel* titleLabel() const { return title_; }
    QLabel* valueLabel() const { return value_; }
    void setTexts(const QString& title, const QString& value, double titleSize, double valueSize);

protected:
    void layoutSubviews() override;

private:
    QLabel* title_;
    QLabel* value_;
};
