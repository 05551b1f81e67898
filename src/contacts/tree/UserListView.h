#pragma once
#include "app/seams/MainTabView.h"

#include "toolkit/lists/TableViewDataSource.h"

#include "im/contacts/ZarvoDatasourceItem.h"

#include <vector>

class EntryButton;
namespace toolkit {
class TableView;
class ViewController;
}

// The contacts tab: a first row with the entry buttons (friends, groups,
// unread conversations, public accounts) and under it the organisation
// tree, where a department opens and closes its branch and a person opens
// the user card. The tree is the shared one (also shown by the
// organisation-tree picker); this view shows the rows it had when last
// reloaded, so a rebuild elsewhere never changes rows under it.
class UserListView : public MainTabView, public toolkit::TableViewDataSource, public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr double kEntryRowHeight = 80;

    explicit UserListView(QWidget* parent = nullptr);
    ~UserListView() override;

    toolkit::TableView* tableView() const { return tableView_; }
    const std::vector<ZarvoDatasourceItemPtr>& treeRows() const { return rows_; }
    bool hasGroupList() const { return hasGroupList_; }
    EntryButton* friendBtn() const { return friendBtn_; }
    EntryButton* groupBtn() const { return groupBtn_; }
    EntryButton* notReadBtn() const { return notReadBtn_; }
    EntryButton* publicNumberBtn() const { return publicNumberBtn_; }
    QWidget* entryStrip() const { return strip_; }

    void loadContractList();
    // Lays the entry buttons out for the chat font size, across their row.
    void updateFont();
    // Takes the tree's visible rows afresh and reloads the table.
    void reloadTree();
    // What a tap on a tree row does (its index in the tree rows).
    void selectTreeRow(int row);

    void friendBtnHandle();
    void groupBtnHandle();
    void notReadBtnHandle();
    void onPublicNumberClick();

    int numberOfSectionsInTableView(toolkit::TableView& tableView) override;
    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void showEvent(QShowEvent* event) override;
    void tabDidShow() override;
    void tabDidHide() override;
    void resizeEvent(QResizeEvent* event) override;
    // The entry buttons follow their row's width.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* initTableViewHeader(QWidget* parent);
    void push(toolkit::ViewController* screen);

    toolkit::TableView* tableView_;
    bool hasGroupList_ = true;
    std::vector<ZarvoDatasourceItemPtr> rows_;
    QWidget* strip_ = nullptr;
    QWidget* stripLine_ = nullptr;
    EntryButton* friendBtn_ = nullptr;
    EntryButton* groupBtn_ = nullptr;
    EntryButton* notReadBtn_ = nullptr;
    EntryButton* publicNumberBtn_ = nullptr;
};
