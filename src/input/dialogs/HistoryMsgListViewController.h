#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "toolkit/lists/TableViewDataSource.h"

#include <string>
#include <vector>

class HistoryMsgListViewControllerDelegate;
namespace toolkit {
class TableView;
}

// "我的消息历史": the last texts the user sent, newest first; choosing one
// hands it back to the input bar. Opened by typing "#h" at the end of the
// input; it never writes the list.
class HistoryMsgListViewController : public ZarvoViewController,
                                     public toolkit::TableViewDataSource,
                                     public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    explicit HistoryMsgListViewController(QWidget* parent = nullptr);

    void setDelegate(HistoryMsgListViewControllerDelegate* delegate) { delegate_ = delegate; }
    toolkit::TableView* tableView() const { return table_; }
    const std::vector<std::string>& entries() const { return entries_; }

    // A row's height for a text at a table width: lines of 20 points plus 20.
    static double rowHeightForText(const std::string& text, double tableWidth);

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    HistoryMsgListViewControllerDelegate* delegate_ = nullptr;
    toolkit::TableView* table_ = nullptr;
    std::vector<std::string> entries_;
};
