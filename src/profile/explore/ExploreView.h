#pragma once
#include "app/seams/MainTabView.h"

#include "toolkit/lists/TableViewDataSource.h"

#include "base/Value.h"

#include <string>
#include <vector>

namespace toolkit {
class TableView;
}

// The explore tab: a list of tools, each a row that opens a screen or runs
// an action: the code scanner, the appearance menu, my files, for merchant
// users the order-management page, read all, clear the conversation list
// and, for a manager account, the business notices. The rows are rebuilt
// on "UserTypeInfoDidChangeNotification"; their heights follow the chat
// font size.
class ExploreView : public MainTabView, public toolkit::TableViewDataSource, public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    explicit ExploreView(QWidget* parent = nullptr);
    ~ExploreView() override;

    // The rows for the two facts about the signed-in user.
    static std::vector<std::string> rowsFor(bool merchant, bool manager);
    // The order-management page: the service's web host with
    // "/api/order/index.velko" (the host is a setting).
    static std::string orderManagerUrl();

    void setVisible(bool visible) override;
    // An empty key is ignored.
    void setNotReadCount(int64_t count, const std::string& key);
    const base::Value& notReadCounts() const { return counts_; }

    void reloadRows();
    const std::vector<std::string>& rows() const { return rows_; }
    toolkit::TableView* tableView() const { return tableView_; }

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void push(QWidget* screen);

    std::vector<std::string> rows_;
    base::Value counts_ = base::Value::object();
    toolkit::TableView* tableView_;
};
