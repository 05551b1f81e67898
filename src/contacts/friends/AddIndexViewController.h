#pragma once
#include "general/controls/SearchBarDelgt.h"

#include "contacts/common/ContactsTableScreen.h"


class SearchBar;
namespace toolkit {
class TableView;
}

// Adding a friend: a name is typed, then one of two targets is picked, the
// user's own domain ("找人(Zarvo)：…") or the service's second user realm
// ("找人(Pirun)：…"); each opens the search among them.
class AddIndexViewController : public ContactsTableScreen, public SearchBarDelgt {
    Q_OBJECT
public:
    explicit AddIndexViewController(QWidget* parent = nullptr);

    SearchBar* searchBar() const { return searchBar_; }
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
    SearchBar* searchBar_ = nullptr;
};
