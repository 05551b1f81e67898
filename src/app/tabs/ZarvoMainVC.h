/*
 * Declares the main tab screen as the delegate of its custom tab bar and of its search display,
 * and as data source and delegate of the search results table, so one object answers all of them.
 * Its widgets are owned through Qt parents and held here as raw pointers set in viewDidLoad. The
 * search controller and the blur view, which come and go, are held in QPointers that turn null
 * when they are destroyed.
 */
#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "app/tabs/SearchDisplayController.h"
#include "app/tabs/UICustomTabBar.h"

#include "toolkit/lists/TableViewDataSource.h"

#include "base/Value.h"

#include <QPointer>

#include <vector>

class MainTabView;
namespace toolkit {
class ActivityIndicatorView;
class ImageView;
}

// The screen a signed-in user lives in: the chat, contacts, explore and me
// tab views above the custom tab bar, the chat tab's unread badge, a dimming
// overlay while the connection is being set up, and the global search for
// users and groups whose bar the chat and contacts lists show. Any screen
// selects a tab by posting "kNotifySelectTab" with the tab's index.
class ZarvoMainVC : public ZarvoViewController,
                    public UICustomTabBarDelegate,
                    public SearchDisplayDelegate,
                    public toolkit::TableViewDataSource,
                    public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    // Posted with the tab index as a number. ZarvoMainVC observes it and ignores non-numbers and
    // out-of-range values.
    static constexpr const char* kNotifySelectTab = "kNotifySelectTab";
    // Delay, passed to DelayedCalls::after, before searchList runs after the last change of the
    // search text.
    static constexpr double kSearchPause = 0.1;

    explicit ZarvoMainVC(QWidget* parent = nullptr);
    ~ZarvoMainVC() override;

    QWidget* rootView() const { return rootView_; }
    UICustomTabBar* tabBar() const { return tabBar_; }
    // Returns nullptr for indices above 3.
    MainTabView* tabView(unsigned index) const;

    void setLoadingViewWithHidden(bool hidden);
    bool isLoadingViewShown() const;
    // Built on the first call and reused afterwards.
    SearchDisplayController* mySearchDisplayController();
    void selectTabAtIndex(int64_t index);
    void updateNotReadCount();
    void searchList();

    const std::vector<base::Value>& searchResults() const { return searchResults_; }
    const std::vector<base::Value>& searchGroupResults() const { return searchGroupResults_; }

    void customTabBarDidSelectIndex(UICustomTabBar& bar, unsigned index) override;
    void customTabBarDoubleClickIndex(UICustomTabBar& bar, unsigned index) override;

    bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController& controller,
                                                                 const QString& searchString) override;
    void searchDisplayControllerWillBeginSearch(SearchDisplayController& controller) override;
    void searchDisplayControllerWillEndSearch(SearchDisplayController& controller) override;

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutSubviews() override;

private:
    SearchBar* getSearchBar();

    QWidget* rootView_ = nullptr;
    QWidget* contentView_ = nullptr;
    UICustomTabBar* tabBar_ = nullptr;
    MainTabView* sessionView_ = nullptr;
    MainTabView* userListView_ = nullptr;
    MainTabView* exploreView_ = nullptr;
    MainTabView* mySelfView_ = nullptr;
    QPointer<SearchDisplayController> searchDisplay_;
    // User results, shown first in the table; the groups in searchGroupResults_ follow them.
    std::vector<base::Value> searchResults_;
    std::vector<base::Value> searchGroupResults_;
    // A copy of the group list taken in viewDidLoad. The first search adds a "pinyin" field to
    // each group.
    base::Value myGroupListArray_ = base::Value::array();
    // Non-null only between the start and the end of a search.
    QPointer<toolkit::ImageView> blurImageView_;
    QWidget* loadingView_ = nullptr;
    toolkit::ActivityIndicatorView* loadingActivityView_ = nullptr;
};
