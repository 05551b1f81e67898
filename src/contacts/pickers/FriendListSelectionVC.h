/*
 * Declares the friend picker screen, its delegate slot and the lists it shows.
 */
#pragma once
#include "general/controls/SearchBarDelgt.h"

#include "contacts/common/ContactsTableScreen.h"


#include "base/Value.h"

#include <vector>

class FriendListSelectionVCDelegate;
class SearchBar;
class TouchWatcher;
namespace toolkit {
class TableView;
}

// The friend picker: the user's friends with a search by name or pinyin; a
// friend chosen goes to the delegate, which decides what closes.
class FriendListSelectionVC : public ContactsTableScreen, public SearchBarDelgt {
    Q_OBJECT
public:
    explicit FriendListSelectionVC(QWidget* parent = nullptr);

    FriendListSelectionVCDelegate* delegate() const { return delegate_; }
    // Stored as a raw pointer that the picker neither owns nor watches, so it must outlive the
    // picker.
    void setDelegate(FriendListSelectionVCDelegate* delegate) { delegate_ = delegate; }
    // The list as last loaded by updateFriendDataSource.
    const std::vector<base::Value>& friendList() const { return friends_; }
    // Set by each search and left as it is when the text is cleared.
    const std::vector<base::Value>& searchResults() const { return results_; }
    SearchBar* searchBar() const { return searchBar_; }

    // Replaces the friend list from the store without reloading the table.
    void updateFriendDataSource();
    // Acts only on a row whose cell the table has loaded.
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
    // The friends, or the search results while the bar has text.
    const std::vector<base::Value>& shownRows() const;

    FriendListSelectionVCDelegate* delegate_ = nullptr;
    std::vector<base::Value> friends_;
    std::vector<base::Value> results_;
    SearchBar* searchBar_ = nullptr;
    TouchWatcher* touches_ = nullptr;
};
