/*
 * Builds the search bar that both pickers put at the top of their tables, with a localized hint, a
 * search return key, and no autocapitalization or autocorrection.
 */
#include "contacts/pickers/PickerSearchBar.h"

#include "general/controls/SearchBar.h"
#include "general/platform/LocalizedStrings.h"

SearchBar* PickerSearchBar::make(SearchBarDelgt* delegate) {
    // The frame is left empty; each picker sets its own.
    auto* bar = new SearchBar(QRectF(), QString());
    bar->setObjectName("searchBar");
    bar->setPlaceHolder(QString::fromStdString(LocalizedStrings::text("common_search_tips")));
    bar->setReturnKeyType(toolkit::TextField::ReturnKeyType::Search);
    bar->setAutocapitalizationType(toolkit::TextField::AutocapitalizationType::None);
    bar->setAutocorrectionType(toolkit::TextField::AutocorrectionType::No);
    bar->setDelegate(delegate);
    bar->setText(QString());
    return bar;
}
