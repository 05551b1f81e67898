#include "contacts/friends/AddIndexViewController.h"

#include "contacts/friends/AddSomeViewController.h"
#include "contacts/friends/FindPeopleRow.h"
#include "contacts/friends/FriendSearchBar.h"

#include "general/categories/UIColorUtility.h"
#include "general/controls/SearchBar.h"
#include "general/platform/LocalizedStrings.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationController.h"

#include <QLabel>

AddIndexViewController::AddIndexViewController(QWidget* parent) : ContactsTableScreen(parent) {
    setObjectName("AddIndexViewController");
}

void AddIndexViewController::viewDidLoad() {
    ContactsTableScreen::viewDidLoad();
    setTitle(QString::fromStdString(LocalizedStrings::text("common_add")));
    makeTableView(UIColorUtility::zarvoTableDefaultColor());
    searchBar_ = FriendSearchBar::make(QString::fromStdString(LocalizedStrings::text("search_bar_tab")),
                                       UIColorUtility::zarvoIconSelectColor(), this);
    tableView()->setTableHeaderView(searchBar_);
    layoutSubviews();
    tableView()->reloadData();
}

void AddIndexViewController::searchBarTextDidChange(SearchBar*, const QString&) { tableView()->reloadData(); }

int AddIndexViewController::numberOfRowsInSection(toolkit::TableView&, int) {
    return searchBar_ && !searchBar_->text().isEmpty() ? 2 : 0;
}

double AddIndexViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) { return 60; }

toolkit::TableViewCell* AddIndexViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                    const toolkit::IndexPath& indexPath) {
    auto* cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    QLabel* label = nullptr;
    if (!cell) {
        cell = new toolkit::TableViewCell("Cell");
        cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
        cell->setSeparatorVisible(false);
        cell->contentView()->resize(tableView.viewport()->width(), 60);
        label = FindPeopleRow::build(cell->contentView(), QString());
    } else {
        label = cell->contentView()->findChild<QLabel*>("findPeopleLabel");
    }
    const QString format = indexPath.row == 0 ? QStringLiteral("找人(Zarvo)：%1") : QStringLiteral("找人(Pirun)：%1");
    label->setText(format.arg(searchBar_->text()));
    cell->setObjectName(indexPath.row == 0 ? "ownDomainRow" : "secondRealmRow");
    return cell;
}

void AddIndexViewController::didSelectRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    selectRow(indexPath.row);
}

void AddIndexViewController::selectRow(int row) {
    if (row < 0 || row > 1 || !navigationController()) return;
    auto* search = new AddSomeViewController;
    search->setFromPirun(row == 1);
    search->setSearchStr(searchBar_->text().toStdString());
    navigationController()->pushViewController(search, true);
}
