/*
 * Gives a contacts screen one table over its whole view, with the screen as its data source and
 * delegate. makeTableView creates the table and lays it out at once. Later layouts resize the
 * table and stretch its header to the new width.
 */
#include "contacts/common/ContactsTableScreen.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"

ContactsTableScreen::ContactsTableScreen(QWidget* parent) : ZarvoViewController(parent) {}

// The table holds pointers to this screen, so they are cleared before the screen's parts are torn
// down.
ContactsTableScreen::~ContactsTableScreen() {
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

toolkit::TableView* ContactsTableScreen::makeTableView(const QColor& background) {
    tableView_ = new toolkit::TableView(view());
    tableView_->setObjectName("tableView");
    tableView_->setSeparatorsVisible(false);
    if (background.isValid()) toolkit::setBackgroundColor(tableView_, background);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    layoutSubviews();
    return tableView_;
}

void ContactsTableScreen::layoutSubviews() {
    if (!tableView_) return;
    tableView_->setGeometry(0, 0, width(), height());
    if (QWidget* header = tableView_->tableHeaderView()) {
        const QRectF at = toolkit::frame(header);
        // Only a changed width moves the header and relays out the table, so repeated layouts at
        // one width do no more.
        if (at.width() != width()) {
            toolkit::setFrame(header, at.x(), at.y(), width(), at.height());
            tableView_->relayout();
        }
    }
}
