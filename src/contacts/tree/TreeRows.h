#pragma once
#include "im/contacts/ZarvoDatasourceItem.h"

#include <QString>

#include <vector>

namespace toolkit {
class TableView;
class TableViewCell;
}

// The organisation tree's rows as the contacts tab and the tree picker show
// them: departments 38 points high in a reuse pool per depth, persons 60
// points; a tap on a department opens or closes it in the shared tree.
class TreeRows {
public:
    TreeRows() = delete;

    static double heightOf(const ZarvoDatasourceItem& item);
    static toolkit::TableViewCell* cellFor(toolkit::TableView& tableView, const ZarvoDatasourceItem& item);
    // Opens or closes the department at `index` of the shared tree and turns
    // the arrow of its cell; false for a person or a row out of range.
    static bool toggleDepartment(toolkit::TableView& tableView, const std::vector<ZarvoDatasourceItemPtr>& rows,
                                 int index, toolkit::TableViewCell* cell);
    // A user search result as a person row without indentation.
    static toolkit::TableViewCell* searchResultCell(toolkit::TableView& tableView, const std::string& name,
                                                    const std::string& jid);
};
