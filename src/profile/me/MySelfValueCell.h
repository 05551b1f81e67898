#pragma once
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

class QLabel;

// A row of the me tab with a title on the left and a value on the right
// (account id, web name, introduction), no selection colour, white; the
// spacer rows use it with no texts on the table's grey.
class MySelfValueCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit MySelfValueCell(const QString& reuseIdentifier);

    // S: the chat font size; the title at S in the light text colour, the
    // value at S - 2 in black.
    void setContent(const QString& title, const QString& value, double fontSize);
    void setGap(bool gap);

    QLabel* titleLabel() const { return title_; }
    QLabel* valueLabel() const { return value_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* title_;
    QLabel* value_;
};
