/*
 * Shows a contact picker that swaps between two lists: the tree rows in rows_ and, while a search
 * has found users, the search hits in results_. Every table callback tests results_.empty() to
 * decide which list it reads, so counts, heights, cells and taps always agree. Tree rows arrive
 * through the loader's callback and again on each user list update notification; both paths end in
 * reloadTree. A chosen person, from either list, goes through choose, which tells the delegate
 * and, for a transfer picker, then closes the screen.
 */
#include "contacts/pickers/UserListVC.h"

#include "contacts/common/ContactsIm.h"
#include "contacts/common/TouchWatcher.h"
#include "contacts/pickers/PickerSearchBar.h"
#include "contacts/tree/ContactTreeLoader.h"
#include "contacts/tree/TreeRows.h"

#include "general/controls/SearchBar.h"
#include "general/platform/LocalizedStrings.h"
#include "im/contacts/ZarvoContactDatasourceManager.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationItem.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

UserListVC::UserListVC(QWidget* parent) : ContactsTableScreen(parent) { setObjectName("UserListVC"); }

void UserListVC::viewDidLoad() {
    ContactsTableScreen::viewDidLoad();
    setTitle(QString::fromStdString(LocalizedStrings::text("tab_title_contact")));
    // A touch while no results show empties the search and closes the
    // keyboard; it still acts on what lies under it.
    touches_ = new TouchWatcher(view(), [this](const QPointF&) {
        if (touches_->pressFocused(searchBar_)) return;  // the press began the editing
        if (!results_.empty() || !searchBar_) return;
        searchBar_->setText(QString());
        searchBar_->resignFirstResponder();
    });
    // Loaded before the table exists: reloadTree checks tableView(), so an early callback only
    // fills rows_.
    loadContractList();
    makeTableView();
    searchBar_ = PickerSearchBar::make(this);
    // A screen with no width yet falls back to 375; the bar is 44 high.
    toolkit::setFrame(searchBar_, 0, 0, width() > 0 ? width() : 375, 44);
    tableView()->setTableHeaderView(searchBar_);
    if (isTransfer_) {
        auto* cancel = new toolkit::BarButtonItem(QStringLiteral("取消"), [this] { goBack(); });
        cancel->setObjectName("cancelItem");
        navigationItem()->setRightBarButtonItem(cancel);
    }
    // The queued call may run after the screen is gone; the QPointer turns it into a no-op.
    QPointer<UserListVC> self(this);
    base::NotificationCenter::defaultCenter().addObserver(ImNotifications::kUserListUpdate, [self](const base::Notification&) {
        base::MainQueue::shared()->async([self] {
            if (self) self->loadContractList();
        });
    }, this);
    // Shows the loader's current rows until the load callback replaces them with the datasource
    // manager's items.
    rows_ = ContactTreeLoader::rows();
    layoutSubviews();
    tableView()->reloadData();
}

void UserListVC::loadContractList() {
    ContactTreeLoader::load(this, [this] { reloadTree(); });
}

void UserListVC::reloadTree() {
    rows_ = ZarvoContactDatasourceManager::getInstance().ZarvoDataSourceItem();
    if (tableView()) tableView()->reloadData();
}

void UserListVC::goBack() { dismissViewControllerAnimated(true); }

// Results are cleared first, so empty text, a missing manager or a non-array answer all leave
// results_ empty and the tree shows. A search with no matches therefore shows the whole tree.
void UserListVC::searchBarTextDidChange(SearchBar*, const QString& searchText) {
    results_.clear();
    auto manager = ContactsIm::manager();
    if (!searchText.isEmpty() && manager) {
        const base::Value found = manager->searchUserListBySearchStr(searchText.toStdString());
        if (found.is_array()) results_.assign(found.begin(), found.end());
    }
    tableView()->reloadData();
}

int UserListVC::numberOfRowsInSection(toolkit::TableView&, int) {
    return static_cast<int>(results_.empty() ? rows_.size() : results_.size());
}

double UserListVC::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    // Search hits are a fixed 60 high; tree rows take TreeRows::heightOf.
    if (!results_.empty()) return 60;
    return TreeRows::heightOf(*rows_.at(static_cast<size_t>(indexPath.row)));
}

toolkit::TableViewCell* UserListVC::cellForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) {
    if (!results_.empty()) {
        const base::Value& row = results_.at(static_cast<size_t>(indexPath.row));
        return TreeRows::searchResultCell(tableView, PayloadJson::text(row, "Name"), PayloadJson::text(row, "XmppId"));
    }
    return TreeRows::cellFor(tableView, *rows_.at(static_cast<size_t>(indexPath.row)));
}

void UserListVC::didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath);
    selectRow(indexPath.row);
}

// `row` indexes whichever list is showing; out-of-range rows are ignored, e.g. row 5 with 3
// results does nothing.
void UserListVC::selectRow(int row) {
    if (!results_.empty()) {
        if (row < 0 || row >= static_cast<int>(results_.size())) return;
        choose(PayloadJson::text(results_[static_cast<size_t>(row)], "XmppId"));
        return;
    }
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const ZarvoDatasourceItemPtr item = rows_[static_cast<size_t>(row)];
    // A department row opens or closes in place, then reloadTree takes the manager's items into
    // rows_ and reloads.
    if (item->isParentNode) {
        TreeRows::toggleDepartment(*tableView(), rows_, row, tableView()->cellForRowAtIndexPath({0, row}));
        reloadTree();
        return;
    }
    choose(item->jid);
}

void UserListVC::choose(const std::string& jid) {
    // The keyboard closes before the delegate hears of the choice; a null delegate just skips the
    // call.
    searchBar_->resignFirstResponder();
    if (delegate_) delegate_->selectContactWithJid(jid);
    if (!isTransfer_) return;
    // Closed once the delegate has had its say.
    QPointer<UserListVC> self(this);
    // The QPointer keeps the queued dismissal from touching a destroyed screen.
    base::MainQueue::shared()->async([self] {
        if (self) self->dismissViewControllerAnimated(true);
    });
}
