#pragma once
#include "general/controls/SearchBarDelgt.h"

#include "contacts/common/ContactsTableScreen.h"


#include "base/Value.h"

#include <vector>

class GroupListVCDelegate;
class SearchBar;
class TouchWatcher;
class UIGroupViewCell;
namespace toolkit {
class TableView;
}

// The user's groups as the store keeps them, with a search by name and by
// the pinyin of the name; a tap opens the group's chat, or hands the group
// to the picker that pushed the list. The add button starts a new group.
class GroupListVC : public ContactsTableScreen,
                    public SearchBarDelgt {
    Q_OBJECT
public:
    static constexpr double kMenuFade = 0.3;

    explicit GroupListVC(QWidget* parent = nullptr);

    GroupListVCDelegate* delegate() const { return delegate_; }
    void setDelegate(GroupListVCDelegate* delegate) { delegate_ = delegate; }
    const std::vector<base::Value>& myGroupListArray() const { return groups_; }
    const std::vector<base::Value>& searchResults() const { return results_; }
    SearchBar* searchBar() const { return searchBar_; }
    QWidget* actionMenuView() const { return menu_; }

    void updateMyGroupList();
    void updateGroupList();
    void openGroupChatVC(UIGroupViewCell* cell, bool addGroupSession);
    void onMoreClick();
    // What the screen does with a touch at `point` (its own coordinates)
    // before the touch goes on to what lies there.
    void touchAt(const QPointF& point);
    void selectRow(int row);

    void searchBarTextDidChange(SearchBar* searchBar, const QString& searchText) override;

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    double heightForHeaderInSection(toolkit::TableView& tableView, int section) override;
    QWidget* viewForHeaderInSection(toolkit::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    bool searching() const;
    const std::vector<base::Value>& shownRows() const { return searching() ? results_ : groups_; }
    void fadeMenu(bool shown);
    void push(toolkit::ViewController* screen);

    GroupListVCDelegate* delegate_ = nullptr;
    std::vector<base::Value> groups_;
    std::vector<base::Value> results_;
    SearchBar* searchBar_ = nullptr;
    TouchWatcher* touches_ = nullptr;
    QWidget* menu_ = nullptr;
};
