/*
 * Runs the friend picker. viewDidLoad loads the friend list from the store once, and the table
 * shows either all friends or the pinyin matches for the search bar's text. A chosen row passes
 * its XmppId to the delegate.
 */
#include "contacts/pickers/FriendListSelectionVC.h"

#include "contacts/common/ContactsIm.h"
#include "contacts/common/PinyinRowSearch.h"
#include "contacts/common/TouchWatcher.h"
#include "contacts/friends/FriendListCell.h"
#include "contacts/pickers/FriendListSelectionVCDelegate.h"
#include "contacts/pickers/PickerSearchBar.h"

#include "general/controls/SearchBar.h"
#include "general/platform/LocalizedStrings.h"
#include "im/payloads/PayloadJson.h"
#include "store/IMDataManager.h"

#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"

FriendListSelectionVC::FriendListSelectionVC(QWidget* parent) : ContactsTableScreen(parent) {
    setObjectName("FriendListSelectionVC");
}

void FriendListSelectionVC::viewDidLoad() {
    ContactsTableScreen::viewDidLoad();
    // A tap elsewhere while searching reruns the search with the current text and then ends
    // editing.
    touches_ = new TouchWatcher(view(), [this](const QPointF&) {
        if (touches_->pressFocused(searchBar_)) return;  // the press began the editing
        if (!searchBar_ || !searchBar_->isFirstResponder()) return;
        searchBarTextDidChange(searchBar_, searchBar_->text());
        searchBar_->resignFirstResponder();
    });
    setTitle(QString::fromStdString(LocalizedStrings::text("contact_tab_friend")));
    makeTableView();
    searchBar_ = PickerSearchBar::make(this);
    // Before layout the view may have no width, so 375 is used.
    toolkit::setFrame(searchBar_, 0, 0, width() > 0 ? width() : 375, 44);
    tableView()->setTableHeaderView(searchBar_);
    updateFriendDataSource();
    layoutSubviews();
    tableView()->reloadData();
    // Scrolls the 44-point search bar out of sight at first.
    tableView()->setContentOffset(QPointF(0, 44), false);
}

void FriendListSelectionVC::updateFriendDataSource() {
    friends_.clear();
    auto db = ContactsIm::store();
    // Without a store, or with a reply that is not an array, the list stays empty.
    const base::Value rows = db ? db->selectFriendList() : base::Value();
    if (rows.is_array()) friends_.assign(rows.begin(), rows.end());
}

const std::vector<base::Value>& FriendListSelectionVC::shownRows() const {
    // Empty text shows all friends; otherwise it shows the last results, which change only in
    // searchBarTextDidChange.
    return searchBar_ && !searchBar_->text().isEmpty() ? results_ : friends_;
}

void FriendListSelectionVC::searchBarTextDidChange(SearchBar*, const QString& searchText) {
    // Matches against the full friend list each time, not against earlier results.
    results_ = PinyinRowSearch::search(friends_, searchText);
    tableView()->reloadData();
}

int FriendListSelectionVC::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(shownRows().size()); }

double FriendListSelectionVC::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    // Row height follows the row's DescInfo text, taken from the same shownRows the cells use.
    return FriendListCell::getCellHeightForDesc(PayloadJson::text(shownRows().at(static_cast<size_t>(indexPath.row)), "DescInfo"));
}

toolkit::TableViewCell* FriendListSelectionVC::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                   const toolkit::IndexPath& indexPath) {
    auto* cell = static_cast<FriendListCell*>(tableView.dequeueReusableCellWithIdentifier("GROUPCONTACT_LIST"));
    if (!cell) cell = new FriendListCell("GROUPCONTACT_LIST");
    cell->setUserInfoDic(shownRows().at(static_cast<size_t>(indexPath.row)));
    cell->refreshUI();
    return cell;
}

void FriendListSelectionVC::didSelectRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    selectRow(indexPath.row);
}

void FriendListSelectionVC::selectRow(int row) {
    // Reads the row from the table's cell, so a row without a loaded cell, or a missing delegate,
    // selects nothing.
    auto* cell = static_cast<FriendListCell*>(tableView()->cellForRowAtIndexPath({0, row}));
    if (!cell || !delegate_) return;
    delegate_->selectContactWithJid(PayloadJson::text(cell->userInfoDic(), "XmppId"));
}
