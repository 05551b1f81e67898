#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "base/Value.h"
#include "toolkit/lists/TableViewDataSource.h"

namespace toolkit {
class TableView;
}

// "我的表情": the packs of the emoticon service's catalogue, each with a
// button that installs or removes it. Presented from the emoticon panel's
// add button inside a navigation controller; its close button dismisses it.
class MyEmotionsViewController : public ZarvoViewController,
                                 public toolkit::TableViewDataSource,
                                 public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    explicit MyEmotionsViewController(QWidget* parent = nullptr);
    ~MyEmotionsViewController() override;

    toolkit::TableView* mainTableView() const { return mainTableView_; }
    const base::Value& dataSource() const { return dataSource_; }

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    void quitItemHandle();
    void emotionListUpdate(const base::Value& pkId);
    void catalogueArrived(const base::Value& catalogue);

    toolkit::TableView* mainTableView_ = nullptr;
    base::Value dataSource_ = base::Value::array();
};
