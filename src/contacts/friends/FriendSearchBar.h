#pragma once
#include <QColor>
#include <QString>

class SearchBar;
class SearchBarDelgt;

// The search bars of the friend search screens: no capitalisation, the
// "searchbar_bg" picture behind a light strip, a tint of its own.
class FriendSearchBar {
public:
    FriendSearchBar() = delete;

    static SearchBar* make(const QString& placeholder, const QColor& tint, SearchBarDelgt* delegate);
};
