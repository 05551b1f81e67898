#pragma once
#include "app/navigation/ZarvoViewController.h"

#include "toolkit/lists/TableViewDataSource.h"

namespace toolkit {
class TableView;
}

// "设置": a grouped list whose only working row logs the user out (the same
// sequence as the me tab's, keeping the stored account) and shows the
// verification-code login screen once the logout has ended. The other rows
// are entries without actions.
class SettingViewController : public ZarvoViewController,
                              public toolkit::TableViewDataSource,
                              public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    explicit SettingViewController(QWidget* parent = nullptr);

    void logout();
    toolkit::TableView* tableView() const { return tableView_; }

    int numberOfSectionsInTableView(toolkit::TableView& tableView) override;
    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    double heightForHeaderInSection(toolkit::TableView& tableView, int section) override;
    QWidget* viewForHeaderInSection(toolkit::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutSubviews() override;

private:
    toolkit::TableView* tableView_ = nullptr;
};
