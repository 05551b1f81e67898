#pragma once
#include "general/controls/SearchBarDelgt.h"

#include "contacts/common/ContactsTableScreen.h"


#include "base/Value.h"

#include <string>
#include <vector>

class QLabel;
class SearchBar;
namespace toolkit {
class TableView;
}

// The friend search among the user's own domain (the stored users, as the
// user types, after a tenth of a second) or the second user realm (the
// service's user search, when the screen appears and on the search key).
// A result opens the user card in add-friend mode; the header "点击加好友:
// … (用户名)" opens the card of the user named by the typed text.
class AddSomeViewController : public ContactsTableScreen, public SearchBarDelgt {
    Q_OBJECT
public:
    static constexpr double kSearchPause = 0.1;

    explicit AddSomeViewController(QWidget* parent = nullptr);

    bool fromPirun() const { return fromPirun_; }
    void setFromPirun(bool fromPirun) { fromPirun_ = fromPirun; }
    const std::string& searchStr() const { return searchStr_; }
    void setSearchStr(const std::string& text) { searchStr_ = text; }
    const std::vector<base::Value>& searchResults() const { return results_; }
    QLabel* justDoItLabel() const { return justDoItLabel_; }
    SearchBar* searchBar() const { return searchBar_; }
    // True while the second realm's search is on its way.
    bool isSearching() const { return searching_ > 0; }

    void searchList();
    void addFriend();
    void selectRow(int row);

    void searchBarTextDidBeginEditing(SearchBar* searchBar) override;
    void searchBarTextDidChange(SearchBar* searchBar, const QString& searchText) override;
    void searchBarSearchButtonClicked(SearchBar* searchBar) override;

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void layoutSubviews() override;

private:
    void makeHeader();
    void setHeaderText(const QString& text);
    void showResults(const base::Value& rows);

    bool fromPirun_ = false;
    std::string searchStr_;
    std::vector<base::Value> results_;
    SearchBar* searchBar_ = nullptr;
    QWidget* headerBox_ = nullptr;
    QWidget* justDoIt_ = nullptr;
    QLabel* justDoItLabel_ = nullptr;
    int searching_ = 0;
};
