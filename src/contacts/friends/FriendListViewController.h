#pragma once
#include "contacts/friends/FriendNodeItem.h"

#include "contacts/common/ContactsTableScreen.h"


#include <vector>

namespace toolkit {
class TableView;
}

// The user's friends as the store keeps them, in two groups that open and
// close: the friends (online ones first, counted "online/all") and the black
// list (which nothing fills). A friend opens the user card; the add button
// opens the search for new friends.
class FriendListViewController : public ContactsTableScreen {
    Q_OBJECT
public:
    explicit FriendListViewController(QWidget* parent = nullptr);

    const std::vector<FriendNodeItemPtr>& dataSource() const { return rows_; }
    const std::vector<FriendNodeItemPtr>& friendList() const { return friends_; }
    bool friendIsExpanded() const { return friendIsExpanded_; }

    void updateFriendList();
    void onAddClick();
    void selectRow(int row);

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    std::vector<FriendNodeItemPtr> friends_;
    std::vector<FriendNodeItemPtr> blackList_;
    std::vector<FriendNodeItemPtr> rows_;
    FriendNodeItemPtr friendTitle_;
    FriendNodeItemPtr blackTitle_;
    bool friendIsExpanded_ = false;
};
