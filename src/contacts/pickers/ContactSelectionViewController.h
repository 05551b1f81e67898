#pragma once
#include "contacts/groups/GroupListVCDelegate.h"
#include "contacts/pickers/FriendListSelectionVCDelegate.h"

#include "general/controls/SearchBarDelgt.h"

#include "contacts/common/ContactsTableScreen.h"
#include "app/seams/ContactsScreens.h"


#include "base/Value.h"

#include <memory>
#include <vector>

class EntryButton;
class SearchBar;
class TouchWatcher;
struct ContactSelectionState;
namespace toolkit {
class TableView;
}

// "发送到": where a forwarded message (or a shared link, a QR card, a
// relayed red packet) goes. It lists the recent conversations, offers the
// friend picker and the group list, and searches users and groups. A
// choice closes the picker, opens that chat right above the main screen and
// then sends the message there, or, without a message, hands the opened
// chat screen to the delegate.
class ContactSelectionViewController : public ContactsTableScreen,
                                       public SearchBarDelgt,
                                       public GroupListVCDelegate,
                                       public UserListVCDelegate,
                                       public FriendListSelectionVCDelegate {
    Q_OBJECT
public:
    static constexpr double kHeaderHeight = 140;

    explicit ContactSelectionViewController(std::shared_ptr<ContactSelectionState> state, QWidget* parent = nullptr);

    const std::vector<base::Value>& itemArray() const { return items_; }
    const std::vector<base::Value>& searchResults() const { return results_; }
    const std::vector<base::Value>& searchGroupResults() const { return groupResults_; }
    const std::vector<base::Value>& myGroups() const { return groups_; }
    base::Value getSelectInfoDic() const;
    SearchBar* searchBar() const { return searchBar_; }
    EntryButton* friendsButton() const { return friendsButton_; }
    EntryButton* groupsButton() const { return groupsButton_; }

    void selectContactWithJid(const std::string& jid) override;
    void selectGroupWithJid(const std::string& groupJid) override;
    void goBack();
    void selectRow(int row);

    void searchBarTextDidChange(SearchBar* searchBar, const QString& searchText) override;

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    bool searchMode() const { return !results_.empty() || !groupResults_.empty(); }
    QWidget* makeHeader();
    void close();
    // The application's navigation controller (the window's root).
    toolkit::NavigationController* appNavigation() const;
    void tellDelegate(bool group, toolkit::ViewController* chat);

    std::shared_ptr<ContactSelectionState> state_;
    std::vector<base::Value> items_;
    std::vector<base::Value> results_;
    std::vector<base::Value> groupResults_;
    std::vector<base::Value> groups_;
    SearchBar* searchBar_ = nullptr;
    TouchWatcher* touches_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* recentStrip_ = nullptr;
    EntryButton* friendsButton_ = nullptr;
    EntryButton* groupsButton_ = nullptr;
};
