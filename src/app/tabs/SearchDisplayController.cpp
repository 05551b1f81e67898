/*
 * Runs a search over a screen: it listens to a SearchBar as its delegate and shows a results table
 * over the contents view while active. Bar events drive setActive. Activating tells the owner's
 * SearchDisplayDelegate, places the table below the bar, reloads it and shows it. Deactivating
 * hides it and clears the bar.
 */
#include "app/tabs/SearchDisplayController.h"

#include "toolkit/lists/TableView.h"
#include "toolkit/screens/ViewController.h"

SearchDisplayController::SearchDisplayController(SearchBar* searchBar, toolkit::ViewController* contentsController)
    : QObject(contentsController), searchBar_(searchBar), contents_(contentsController),
      table_(new toolkit::TableView(contentsController->view())) {
    table_->setObjectName("searchResultsTable");
    table_->setSeparatorsVisible(false);
    table_->hide();
    searchBar_->setDelegate(this);
}

SearchDisplayController::~SearchDisplayController() {
    // The bar may outlive this object; the QPointer check makes sure a destroyed bar is never
    // touched.
    if (searchBar_) searchBar_->setDelegate(nullptr);
}

void SearchDisplayController::setSearchResultsDataSource(toolkit::TableViewDataSource* dataSource) {
    table_->setDataSource(dataSource);
}

void SearchDisplayController::setSearchResultsDelegate(toolkit::TableViewDelegate* delegate) {
    table_->setDelegate(delegate);
}

void SearchDisplayController::placeTable() {
    if (!contents_) return;
    QWidget* view = contents_->view();
    int top = 0;
    if (searchBar_ && searchBar_->isVisible() && searchBar_->window() == view->window())
        top = std::max(0, searchBar_->mapTo(view, QPoint(0, searchBar_->height())).y());
    table_->setGeometry(0, top, view->width(), view->height() - top);
    table_->raise();
}

void SearchDisplayController::setActive(bool active, bool) {
    if (active == active_) return;
    if (active) {
        // The delegate hears of the change before active_ flips and before the table appears.
        if (delegate_) delegate_->searchDisplayControllerWillBeginSearch(*this);
        active_ = true;
        placeTable();
        table_->reloadData();
        table_->show();
    } else {
        if (delegate_) delegate_->searchDisplayControllerWillEndSearch(*this);
        active_ = false;
        table_->hide();
        if (searchBar_) {
            // Ending clears the text and takes the keyboard away from the bar.
            searchBar_->setText(QString());
            searchBar_->resignFirstResponder();
        }
    }
}

void SearchDisplayController::searchBarTextDidBeginEditing(SearchBar*) { setActive(true, true); }

void SearchDisplayController::searchBarTextDidChange(SearchBar*, const QString& searchText) {
    // Typing also starts the search, in case editing began without a begin event.
    if (!active_) setActive(true, true);
    // With no delegate, every text change reloads; a delegate can decline by returning false.
    if (!delegate_ || delegate_->searchDisplayControllerShouldReloadTableForSearchString(*this, searchText))
        table_->reloadData();
}

void SearchDisplayController::searchBarTextDidEndEditing(SearchBar* searchBar) {
    // Leaving the bar with text still in it keeps the results showing.
    if (searchBar && searchBar->text().isEmpty()) setActive(false, true);
}
