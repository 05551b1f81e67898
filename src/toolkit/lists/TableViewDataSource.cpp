/*
 * Gives default answers to the optional questions: one section, no header title, the table's row
 * height, a negative header height that leaves the choice to the table, and no custom header view.
 */
#include "toolkit/lists/TableViewDataSource.h"

#include "toolkit/lists/TableView.h"

namespace toolkit {

int TableViewDataSource::numberOfSectionsInTableView(TableView&) {
    return 1;
}

QString TableViewDataSource::titleForHeaderInSection(TableView&, int) {
    return {};
}

double TableViewDelegate::heightForRowAtIndexPath(TableView& tableView, const IndexPath&) {
    return tableView.rowHeight();
}

double TableViewDelegate::heightForHeaderInSection(TableView&, int) {
    return -1;
}

QWidget* TableViewDelegate::viewForHeaderInSection(TableView&, int) {
    return nullptr;
}

}  // namespace toolkit
