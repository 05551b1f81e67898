/*
 * Declares the mention picker screen: a table data source and delegate, and privately a search bar
 * delegate. The group id must be set before the view loads, because the member list is fetched at
 * that point. The block must be set before a row is chosen, because a tap with no block is
 * ignored.
 */
#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "base/Value.h"
#include "general/controls/SearchBarDelgt.h"
#include "toolkit/lists/TableViewDataSource.h"

#include <functional>
#include <string>

class SearchBar;
namespace toolkit {
class TableView;
}

// "选择提醒的人": the members of a group, searchable, from which the input
// bar's "@" picks the one to mention. The chosen member's display name goes
// to the block once the screen is dismissed; backing out gives "".
class VGroupNotifyVC : public ZarvoViewController,
                       public toolkit::TableViewDataSource,
                       public toolkit::TableViewDelegate,
                       private SearchBarDelgt {
    Q_OBJECT
public:
    explicit VGroupNotifyVC(QWidget* parent = nullptr);

    void setGroupID(const std::string& groupJid) { groupID_ = groupJid; }
    const std::string& groupID() const { return groupID_; }
    // Called at most once per presentation, after the dismissal.
    void selectMember(std::function<void(const std::string& name)> block) { funBlock_ = std::move(block); }

    bool shouldAutorotate() const override { return true; }
    int supportedInterfaceOrientations() const override { return kMaskAll; }

    // Ends the screen with an empty name, as the "取消" button does.
    void goBack();

    toolkit::TableView* groupMemberListView() const { return groupMemberListView_; }
    SearchBar* searchBar() const { return searchBarKeyTmp_; }
    const base::Value& searchResults() const { return searchResults_; }

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    // The base class is private, so only the search bar calls this, through the delegate pointer
    // it was given.
    void searchBarTextDidChange(SearchBar* searchBar, const QString& searchText) override;
    // True while the search bar holds any text; it decides which array the rows come from.
    bool searching() const;
    void finish(const std::string& name);

    std::string groupID_;
    std::function<void(const std::string&)> funBlock_;
    // The full member list as the IM manager returned it; it is always an array.
    base::Value dataSource_ = base::Value::array();
    // The latest search hits, whose keys are named differently from dataSource_; it is always an
    // array.
    base::Value searchResults_ = base::Value::array();
    SearchBar* searchBarKeyTmp_ = nullptr;
    toolkit::TableView* groupMemberListView_ = nullptr;
    // Set by the first finish and never cleared, so one screen instance delivers a result only
    // once.
    bool finished_ = false;
};
