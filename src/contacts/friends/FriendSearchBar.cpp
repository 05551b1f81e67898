/*
 * Creates a friend-search SearchBar with a fixed 375×44 frame, no auto-capitalisation, a Search
 * return key and the given delegate. It gets a light background, plus the searchbar_bg image when
 * the bar has a background image view.
 */
#include "contacts/friends/FriendSearchBar.h"

#include "contacts/common/ContactImages.h"

#include "general/controls/SearchBar.h"

#include "toolkit/core/Colors.h"
#include "toolkit/drawing/ImageView.h"

SearchBar* FriendSearchBar::make(const QString& placeholder, const QColor& tint, SearchBarDelgt* delegate) {
    auto* bar = new SearchBar(QRectF(0, 0, 375, 44), QString());
    bar->setObjectName("searchBar");
    bar->setAutocapitalizationType(toolkit::TextField::AutocapitalizationType::None);
    bar->setPlaceHolder(placeholder);
    bar->setReturnKeyType(toolkit::TextField::ReturnKeyType::Search);
    bar->setDelegate(delegate);
    toolkit::setBackgroundColor(bar, toolkit::rgba(0xE6E7E9));
    if (bar->imageViewBG()) bar->imageViewBG()->setImage(ContactImages::named("searchbar_bg.png"));
    QPalette p = bar->textField()->palette();
    // The tint becomes the field's Highlight colour, which is used for selected text.
    p.setColor(QPalette::Highlight, tint);
    bar->textField()->setPalette(p);
    return bar;
}
