#pragma once
#include "general/controls/SearchBar.h"
#include "general/controls/SearchBarDelgt.h"

#include <QObject>
#include <QPointer>

namespace toolkit {
class TableView;
class TableViewDataSource;
class TableViewDelegate;
class ViewController;
}

class SearchDisplayController;

// What the search's owner hears: whether a new text should reload the
// results, and the search beginning and ending.
class SearchDisplayDelegate {
public:
    virtual ~SearchDisplayDelegate() = default;
    virtual bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController& controller,
                                                                         const QString& searchString) {
        return true;
    }
    virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController& controller) {}
    virtual void searchDisplayControllerWillEndSearch(SearchDisplayController& controller) {}
};

// A search over a screen's contents: a search bar (placed by whoever shows
// it) and a results table that covers the screen below the bar while the
// search is active. The search begins when the bar takes the keyboard and
// ends by setActive(false) or when the bar is left with an empty text.
class SearchDisplayController : public QObject, public SearchBarDelgt {
    Q_OBJECT
public:
    SearchDisplayController(SearchBar* searchBar, toolkit::ViewController* contentsController);
    ~SearchDisplayController() override;

    SearchBar* searchBar() const { return searchBar_; }
    toolkit::TableView* searchResultsTableView() const { return table_; }
    toolkit::ViewController* searchContentsController() const { return contents_; }
    void setDelegate(SearchDisplayDelegate* delegate) { delegate_ = delegate; }
    void setSearchResultsDataSource(toolkit::TableViewDataSource* dataSource);
    void setSearchResultsDelegate(toolkit::TableViewDelegate* delegate);

    bool isActive() const { return active_; }
    void setActive(bool active, bool animated);

    void searchBarTextDidBeginEditing(SearchBar* searchBar) override;
    void searchBarTextDidChange(SearchBar* searchBar, const QString& searchText) override;
    void searchBarTextDidEndEditing(SearchBar* searchBar) override;

private:
    void placeTable();

    QPointer<SearchBar> searchBar_;
    QPointer<toolkit::ViewController> contents_;
    toolkit::TableView* table_;
    SearchDisplayDelegate* delegate_ = nullptr;
    bool active_ = false;
};
