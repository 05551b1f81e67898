#pragma once
#include "toolkit/input/TextFieldDelegate.h"

#include <QString>

class SearchBar;

// What a search bar tells the list that shows it, named after the platform's
// own search bar delegate. Every operation is optional: the defaults do
// nothing, and the "should" operations allow.
class SearchBarDelgt {
public:
    virtual ~SearchBarDelgt() = default;

    // After every change of the text by the user.
    virtual void searchBarTextDidChange(SearchBar* searchBar, const QString& searchText) {}
    // Before each change; false refuses it.
    virtual bool searchBarShouldChangeTextInRangeReplacementText(SearchBar* searchBar, toolkit::TextRange range,
                                                                 const QString& text) {
        return true;
    }
    virtual bool searchBarShouldBeginEditing(SearchBar* searchBar) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar* searchBar) {}
    virtual bool searchBarShouldEndEditing(SearchBar* searchBar) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar* searchBar) {}
    // The search (return) key, after the bar has re-aligned its text.
    virtual void searchBarSearchButtonClicked(SearchBar* searchBar) {}
    // The back and bar buttons are never shown, so these never come.
    virtual void searchBarBackButtonClicked(SearchBar* searchBar) {}
    virtual void searchBarBarButtonClicked(SearchBar* searchBar) {}
};
