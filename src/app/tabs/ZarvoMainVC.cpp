/*
 * Builds and runs the signed-in main screen: viewDidLoad creates the four tab views inside
 * contentView_, the custom tab bar below them and a dimming loading overlay, and layoutSubviews
 * sizes them on each resize. A tab is selected either through the bar's delegate calls or through
 * a kNotifySelectTab notification, and only the selected tab view is shown. The chat tab's badge
 * follows the IM manager's unread count, which is read again on appearance and on change
 * notifications. Search input is debounced into searchList, which fills the user and group result
 * vectors read by the table data-source methods, and a blurred snapshot lies under the results
 * while a search is active.
 */
#include "app/tabs/ZarvoMainVC.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/ChatScreens.h"
#include "app/seams/ContactDirectory.h"
#include "app/seams/ContactsScreens.h"
#include "app/seams/GroupScreens.h"
#include "app/seams/MainTabView.h"
#include "app/seams/ProfileScreens.h"
#include "app/tabs/SearchResultCell.h"

#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/categories/UIImageImageEffects.h"
#include "general/platform/LocalizedStrings.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/drawing/WidgetSnapshot.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationController.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"
#include "base/PinyinConverter.h"

#include <QPointer>

namespace {

// One tab bar item: a localized title key and the normal and highlighted image names. kTabs lists
// the items in the bar's order, which must match the index mapping in tabView.
struct TabInfo {
    const char* titleKey;
    const char* image;
    const char* selectedImage;
};

constexpr TabInfo kTabs[] = {
    {"tab_title_chat", "menu_session", "menu_session_highlight"},
    {"tab_title_contact", "menu_contact", "menu_contact_highlight"},
    {"tab_title_explore", "menu_explore", "menu_explore_highlight"},
    {"tab_title_myself", "menu_myself", "menu_myself_highlight"},
};

// Index of the me tab in kTabs. Selecting it hides the navigation bar and forwards viewWillAppear
// to mySelfView_.
constexpr unsigned kMeTab = 3;

}  // namespace

ZarvoMainVC::ZarvoMainVC(QWidget* parent) : ZarvoViewController(parent) { setObjectName("ZarvoMainVC"); }

ZarvoMainVC::~ZarvoMainVC() {
    // Removes the observers registered with this object as their tag, which are the two added in
    // viewDidLoad. Their lambdas also check a QPointer, so a late notification finds it null.
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    // The signed-in part of the program ends here (logout): so does the
    // chat screen kept ready for it.
    if (isViewLoaded()) ChatScreens::shared().dropSpareChat();
}

// Maps a tab bar index to its view in kTabs order: 0 chat sessions, 1 contacts, 2 explore, 3 me.
// Any other index gives nullptr, which customTabBarDidSelectIndex checks.
MainTabView* ZarvoMainVC::tabView(unsigned index) const {
    switch (index) {
    case 0: return sessionView_;
    case 1: return userListView_;
    case 2: return exploreView_;
    case 3: return mySelfView_;
    default: return nullptr;
    }
}

void ZarvoMainVC::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    searchResults_.clear();
    searchGroupResults_.clear();
    // The group list is copied only here and searched by searchList, so groups added later are not
    // seen until the view loads again. A non-array answer leaves an empty list, and the group loop
    // in searchList then does nothing.
    const base::Value groups = ContactDirectory::shared().getMyGroupList();
    myGroupListArray_ = groups.is_array() ? groups : base::Value::array();

    auto& center = base::NotificationCenter::defaultCenter();
    QPointer<ZarvoMainVC> self(this);
    center.addObserver(ImNotifications::kMsgNotReadCountChange,
                       [self](const base::Notification&) {
                           if (self) self->updateNotReadCount();
                       },
                       this);
    center.addObserver(kNotifySelectTab,
                       [self](const base::Notification& note) {
                           // Only numeric objects are accepted, and selectTabAtIndex drops
                           // out-of-range values, so posting 7 changes nothing.
                           if (self && note.object.is_number()) self->selectTabAtIndex(note.object.get<int64_t>());
                       },
                       this);

    // rootView_ holds contentView_ and the tab bar. loadingView_ is a later sibling in view(), so
    // it can lie over both.
    rootView_ = new QWidget(view());
    rootView_->setObjectName("rootView");
    contentView_ = new QWidget(rootView_);
    contentView_->setObjectName("contentView");
    sessionView_ = ContactsScreens::shared().makeSessionView(this);
    userListView_ = ContactsScreens::shared().makeUserListView(this);
    exploreView_ = ProfileScreens::shared().makeExploreView(this);
    mySelfView_ = ProfileScreens::shared().makeMySelfView(this);
    // Every tab view starts hidden; customTabBarDidSelectIndex shows the selected one.
    for (MainTabView* tab : {sessionView_, userListView_, exploreView_, mySelfView_}) {
        tab->setParent(contentView_);
        tab->setRootViewController(this);
        toolkit::setBackgroundColor(tab, UIColorUtility::spectralColorWhiteColor());
        tab->hide();
    }
    const QSizeF size = toolkit::Screen::bounds().size();
    // The bar's first frame uses the screen size, and layoutSubviews replaces it with the view's
    // own size. It has four items, one per kTabs entry.
    tabBar_ = new UICustomTabBar(4, QRectF(0, size.height() - 47.5, size.width(), 47.5), rootView_);
    tabBar_->setObjectName("tabBar");
    tabBar_->setDelegate(this);
    tabBar_->setSelectedIndex(0);
    for (unsigned i = 0; i < 4; ++i) {
        tabBar_->setTitleByItemIndex(QString::fromStdString(LocalizedStrings::text(kTabs[i].titleKey)), i);
        tabBar_->setNormalTitleColorByItemIndex(UIColorUtility::zarvoIconNomalColor(), i);
        tabBar_->setSelectedTitleColorByItemIndex(UIColorUtility::zarvoIconSelectColor(), i);
        tabBar_->setNormalImageByItemIndex(UIImageBrom::imageWithName(kTabs[i].image), i);
        tabBar_->setSelectedImageByItemIndex(UIImageBrom::imageWithName(kTabs[i].selectedImage), i);
    }
    // Negative counts are clamped to zero before the unsigned cast. Without std::max, a count of
    // -1 would become the largest unsigned long.
    tabBar_->setBadgeNumberByItemIndex(
        static_cast<unsigned long>(std::max<int64_t>(0, KX_IMManager::sharedInstance()->getAppNotReaderCount())), 0);

    // A half-transparent black cover with a centred large spinner. setLoadingViewWithHidden
    // toggles the cover and the spinner together.
    loadingView_ = new QWidget(view());
    loadingView_->setObjectName("loadingView");
    toolkit::setBackgroundColor(loadingView_, toolkit::rgba(0x000000, 0.45));
    loadingActivityView_ =
        new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::WhiteLarge, loadingView_);
    loadingActivityView_->setHidesWhenStopped(true);
    loadingActivityView_->startAnimating();
    // Run here because the widgets were just created; before this point layoutSubviews returns
    // early.
    layoutSubviews();
    // Signed in: a chat screen is made ready while the program is idle.
    ChatScreens::shared().prepareSpareChat();
}

void ZarvoMainVC::layoutSubviews() {
    // Before viewDidLoad has built the widgets the method returns here. Once rootView_ is set,
    // every pointer used below is set too.
    if (!rootView_) return;
    rootView_->setGeometry(0, 0, width(), height());
    // The content area is 46.5 shorter than the view, while the 47.5-high bar starts 47.5 from the
    // bottom, so the content runs one unit under the bar's top edge. For example, with a height of
    // 800 the content spans 0 to 753.5 and the bar spans 752.5 to 800.
    toolkit::setFrame(contentView_, 0, 0, width(), height() - 46.5);
    for (MainTabView* tab : {sessionView_, userListView_, exploreView_, mySelfView_})
        tab->setGeometry(0, 0, contentView_->width(), contentView_->height());
    toolkit::setFrame(tabBar_, 0, height() - 47.5, width(), 47.5);
    loadingView_->setGeometry(0, 0, width(), height());
    const QSize spinner = loadingActivityView_->sizeHint();
    // Centres the spinner at its preferred size: a width of 400 and a hint of 37 give x = 181 by
    // integer division.
    loadingActivityView_->setGeometry((width() - spinner.width()) / 2, (height() - spinner.height()) / 2,
                                      spinner.width(), spinner.height());
    // Keeps the overlay above the content and the tab bar after each layout.
    loadingView_->raise();
}

void ZarvoMainVC::viewWillAppear(bool animated) {
    ZarvoViewController::viewWillAppear(animated);
    // The me tab view gets viewWillAppear only when it is the selected tab, the same call
    // customTabBarDidSelectIndex makes when switching to it.
    if (tabBar_->selectedIndex() == kMeTab) mySelfView_->viewWillAppear(true);
    // Read again on every appearance, in addition to the change notification handled by
    // updateNotReadCount.
    tabBar_->setBadgeNumberByItemIndex(
        static_cast<unsigned long>(std::max<int64_t>(0, KX_IMManager::sharedInstance()->getAppNotReaderCount())), 0);
}

// Visibility and animation change together, so a hidden overlay never keeps its spinner running.
void ZarvoMainVC::setLoadingViewWithHidden(bool hidden) {
    loadingView_->setVisible(!hidden);
    if (hidden) loadingActivityView_->stopAnimating();
    else loadingActivityView_->startAnimating();
}

// False before viewDidLoad, while loadingView_ is still null.
bool ZarvoMainVC::isLoadingViewShown() const { return loadingView_ && !loadingView_->isHidden(); }

void ZarvoMainVC::selectTabAtIndex(int64_t index) {
    // Out-of-range indices are ignored: with four items, both -1 and 4 return without touching the
    // bar.
    if (index < 0 || index >= static_cast<int64_t>(tabBar_->itemCount())) return;
    tabBar_->setSelectedIndexAnimated(static_cast<unsigned>(index), true);
}

void ZarvoMainVC::updateNotReadCount() {
    QPointer<ZarvoMainVC> self(this);
    // The count is read on the global queue, off the main thread, and the badge is set back on the
    // main queue. The QPointer turns that second step into a no-op if the screen was destroyed in
    // between.
    base::GlobalQueue::shared()->async([self] {
        const int64_t count = KX_IMManager::sharedInstance()->getAppNotReaderCount();
        base::MainQueue::shared()->async([self, count] {
            if (self) self->tabBar_->setBadgeNumberByItemIndex(static_cast<unsigned long>(std::max<int64_t>(0, count)), 0);
        });
    });
}

void ZarvoMainVC::customTabBarDidSelectIndex(UICustomTabBar&, unsigned index) {
    // The navigation bar is hidden only on the me tab and shown again for the others, without
    // animation.
    if (toolkit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(index == kMeTab, false);
    // Hides all four views and then shows only the chosen one, so at most one tab view is visible
    // after each selection.
    for (MainTabView* tab : {sessionView_, userListView_, exploreView_, mySelfView_}) tab->hide();
    if (MainTabView* tab = tabView(index)) tab->show();
    if (index == kMeTab) mySelfView_->viewWillAppear(true);
}

void ZarvoMainVC::customTabBarDoubleClickIndex(UICustomTabBar& bar, unsigned index) {
    // Only the chat tab reacts to a double click: it is selected if it is not already, and its
    // list is then told to scroll to unread messages.
    if (index != 0) return;
    if (bar.selectedIndex() != 0) bar.setSelectedIndexAnimated(0, true);
    sessionView_->scrollToNotReadMsg();
}

SearchBar* ZarvoMainVC::getSearchBar() {
    // Makes a new bar, as wide as the screen and 44 high, on each call. mySearchDisplayController
    // calls it only when it builds the controller.
    auto* bar = new SearchBar(QRectF(0, 0, toolkit::Screen::bounds().width(), 44), QString());
    bar->setObjectName("globalSearchBar");
    bar->setAutocapitalizationType(toolkit::TextField::AutocapitalizationType::None);
    bar->setPlaceHolder(QString::fromStdString(LocalizedStrings::text("search_bar_placeholder")));
    // A search bar of the platform's kind: its placeholder stands in the
    // same place before and after every search.
    bar->setCentresEmptyText(false);
    return bar;
}

SearchDisplayController* ZarvoMainVC::mySearchDisplayController() {
    // Built lazily on first use. searchDisplay_ is a QPointer, so if the controller is destroyed,
    // a later call builds a fresh one.
    if (!searchDisplay_) {
        searchDisplay_ = new SearchDisplayController(getSearchBar(), this);
        searchDisplay_->setDelegate(this);
        searchDisplay_->setSearchResultsDataSource(this);
        searchDisplay_->setSearchResultsDelegate(this);
        // The identifier must match the one cellForRowAtIndexPath dequeues, since that method
        // casts the cell to SearchResultCell.
        searchDisplay_->searchResultsTableView()->registerCell(
            "search cell", [] { return new SearchResultCell("search cell"); });
    }
    return searchDisplay_;
}

bool ZarvoMainVC::searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController&, const QString&) {
    // Debounces typing: each change cancels the pending named call and schedules a new one
    // kSearchPause later. With keystrokes 0.05 apart and a pause of 0.1, searchList runs once, 0.1
    // after the last key.
    toolkit::DelayedCalls::cancel(this, "searchList");
    toolkit::DelayedCalls::after(this, kSearchPause, [this] { searchList(); }, "searchList");
    return true;
}

void ZarvoMainVC::searchList() {
    // Starts a roster check on the global queue and does not wait for it, so this search uses the
    // directory as it stands now.
    base::GlobalQueue::shared()->async([] { ContactDirectory::shared().checkRosterList(false); });
    // Reads the bar's current text rather than the string passed to the delegate, so the delayed
    // call sees the latest input.
    const QString text = searchDisplay_ ? searchDisplay_->searchBar()->text() : QString();
    searchResults_.clear();
    searchGroupResults_.clear();
    // An empty text leaves both lists empty, and the table then shows no rows.
    if (!text.isEmpty()) {
        const base::Value users = ContactDirectory::shared().searchUserListBySearchStr(text.toStdString());
        if (users.is_array()) searchResults_.assign(users.begin(), users.end());
        // Each group's pinyin is made once and kept in the list.
        for (size_t i = 0; i < myGroupListArray_.size(); ++i) {
            base::Value& group = myGroupListArray_[i];
            if (!group.is_object()) continue;
            if (!group.contains("pinyin"))
                group["pinyin"] = base::PinyinConverter::toPinyin(PayloadJson::text(group, "Name"));
            const QString pinyin = QString::fromStdString(PayloadJson::text(group, "pinyin"));
            const QString name = QString::fromStdString(PayloadJson::text(group, "Name"));
            // A group matches when the text appears in its pinyin or its name, ignoring case; for
            // example, "abc" matches the pinyin "xABCy".
            if (pinyin.contains(text, Qt::CaseInsensitive) || name.contains(text, Qt::CaseInsensitive))
                searchGroupResults_.push_back(group);
        }
    }
    if (searchDisplay_) searchDisplay_->searchResultsTableView()->reloadData();
}

int ZarvoMainVC::numberOfRowsInSection(toolkit::TableView&, int) {
    // One section holds the users first and the groups after them.
    return static_cast<int>(searchResults_.size() + searchGroupResults_.size());
}

// Every row is 65 high.
double ZarvoMainVC::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) { return 65; }

toolkit::TableViewCell* ZarvoMainVC::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                          const toolkit::IndexPath& indexPath) {
    auto* cell = static_cast<SearchResultCell*>(tableView.dequeueReusableCellWithIdentifier("search cell"));
    const size_t row = static_cast<size_t>(indexPath.row);
    // Rows index the users first: with 3 users and 2 groups, row 4 is group 4 − 3 = 1.
    if (row < searchResults_.size()) {
        cell->setResultInfo(searchResults_[row]);
        cell->setIsGroup(false);
    } else {
        cell->setResultInfo(searchGroupResults_[row - searchResults_.size()]);
        cell->setIsGroup(true);
    }
    return cell;
}

void ZarvoMainVC::didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) {
    // The result is read from the table's cell, and if the table gives no cell for the path, the
    // tap is ignored.
    auto* cell = static_cast<SearchResultCell*>(tableView.cellForRowAtIndexPath(indexPath));
    if (!cell) return;
    const base::Value info = cell->resultInfo();
    toolkit::ViewController* screen = nullptr;
    if (cell->isGroup()) {
        const std::string groupId = PayloadJson::text(info, "GroupId");
        const std::string name = PayloadJson::text(info, "Name");
        // The IM manager opens the session before the screen for it is built.
        KX_IMManager::sharedInstance()->openGroupSessionByGroupId(groupId, name);
        screen = GroupScreens::shared().makeGroupChatVC(groupId, name);
    } else {
        const std::string jid = PayloadJson::text(info, "XmppId");
        const std::string name = PayloadJson::text(info, "Name");
        KX_IMManager::sharedInstance()->openChatSessionByUserId(jid, name);
        screen = ChatScreens::shared().makeChatVC(jid, name);
    }
    // The new chat replaces anything above the root. The search is then closed, and the chat tab
    // is selected through the same notification other screens use.
    popToRootVCThenPush(navigationController(), screen, true);
    searchDisplay_->setActive(false, false);
    base::NotificationCenter::defaultCenter().post(kNotifySelectTab, 0);
}

void ZarvoMainVC::searchDisplayControllerWillBeginSearch(SearchDisplayController&) {
    // Only one blur view exists at a time: a second begin before an end adds nothing.
    if (blurImageView_) return;
    // Below the search bar, which stays where it is while the user types
    // (a phone's bar moves up into the status bar; this one does not): the
    // blurred picture of what lies there.
    int top = 0;
    // top is the search bar's bottom edge in view() coordinates, clamped to 0. A missing or hidden
    // bar leaves top at 0, and the whole view is blurred.
    if (SearchBar* bar = searchDisplay_ ? searchDisplay_->searchBar() : nullptr; bar && bar->isVisible())
        top = std::max(0, bar->mapTo(view(), QPoint(0, bar->height())).y());
    const QImage snapshot = toolkit::WidgetSnapshot::grab(this, QRect(0, top, width(), height() - top)).toImage();
    // A radius-3 blur of the snapshot, placed exactly where the snapshot was taken.
    blurImageView_ = new toolkit::ImageView(UIImageImageEffects::blurImageWithRadius(snapshot, 3), view());
    blurImageView_->setObjectName("searchBlurView");
    toolkit::setFrame(blurImageView_, 0, top, width(), height() - top);
    blurImageView_->show();
    blurImageView_->raise();
    // The results table is raised after the blur view so that it lies above it.
    if (searchDisplay_) searchDisplay_->searchResultsTableView()->raise();
}

void ZarvoMainVC::searchDisplayControllerWillEndSearch(SearchDisplayController&) {
    // deleteLater frees the view once control returns to the event loop. Clearing the pointer now
    // lets the next search begin build a new one.
    if (blurImageView_) blurImageView_->deleteLater();
    blurImageView_ = nullptr;
}
