#pragma once
#include <QString>

class QLabel;
class QWidget;

// The look of the find-people rows (the targets of the friend search and
// its tap-to-add header): the "findPeople" picture, a label and a bottom
// line, 60 points high.
class FindPeopleRow {
public:
    FindPeopleRow() = delete;

    // Fills `row` (as wide as it is) and returns its label.
    static QLabel* build(QWidget* row, const QString& text);
    static void layout(QWidget* row, QLabel* label);
};
