#pragma once
class SearchBar;
class SearchBarDelgt;

// The search bar of the pickers and lists: no frame at first and no button
// title, the localised "common_search_tips" as placeholder, the search
// return key, no automatic capitalisation or correction, an empty text.
class PickerSearchBar {
public:
    PickerSearchBar() = delete;

    static SearchBar* make(SearchBarDelgt* delegate);
};
