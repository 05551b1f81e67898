/*
 * Declares the contact picker. It keeps two row lists, the tree and the search hits. A transfer
 * flag, read in viewDidLoad and in choose, adds a cancel item and closes the screen after a
 * choice.
 */
#pragma once
#include "general/controls/SearchBarDelgt.h"

#include "contacts/common/ContactsTableScreen.h"
#include "app/seams/ContactsScreens.h"


#include "im/contacts/ZarvoDatasourceItem.h"

#include "base/Value.h"

#include <vector>

class SearchBar;
class TouchWatcher;
namespace toolkit {
class TableView;
}

// The contact picker over the organisation tree (the shared tree, as the
// contacts tab shows it) and a user search: a person chosen goes to the
// delegate; as a transfer picker it then closes itself.
class UserListVC : public ContactsTableScreen,
                   public SearchBarDelgt {
    Q_OBJECT
public:
    explicit UserListVC(QWidget* parent = nullptr);

    UserListVCDelegate* delegate() const { return delegate_; }
    // Held as a plain pointer; nothing here deletes or clears it.
    void setDelegate(UserListVCDelegate* delegate) { delegate_ = delegate; }
    bool isTransfer() const { return isTransfer_; }
    // Read once in viewDidLoad for the cancel item, so it must be set before the view loads for
    // that item to appear.
    void setIsTransfer(bool transfer) { isTransfer_ = transfer; }
    const std::vector<base::Value>& searchResults() const { return results_; }
    const std::vector<ZarvoDatasourceItemPtr>& treeRows() const { return rows_; }
    SearchBar* searchBar() const { return searchBar_; }

    void loadContractList();
    void reloadTree();
    void goBack();
    // Acts as a tap on `row` of whichever list is showing.
    void selectRow(int row);

    void searchBarTextDidChange(SearchBar* searchBar, const QString& searchText) override;

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void choose(const std::string& jid);

    UserListVCDelegate* delegate_ = nullptr;
    bool isTransfer_ = false;
    // Non-empty only while a search found users; the table shows these instead of the tree.
    std::vector<base::Value> results_;
    // Flat list of tree rows, one per table row, department rows included.
    std::vector<ZarvoDatasourceItemPtr> rows_;
    SearchBar* searchBar_ = nullptr;
    // Watches touches on the view to end an idle search.
    TouchWatcher* touches_ = nullptr;
};
