/*
 * Declares the menu controller, which is the data source and delegate of its own table and exposes
 * its row keys and table through read-only accessors.
 */
#pragma once
#include "app/navigation/ZarvoViewController.h"

#include "toolkit/lists/TableViewDataSource.h"

#include <string>
#include <vector>

namespace toolkit {
class TableView;
}

// The appearance menu: the chat colours, the chat font size and the shared
// chat background. Its rows follow the chat font size as it changes.
class ZRDressUpController : public ZarvoViewController,
                            public toolkit::TableViewDataSource,
                            public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    explicit ZRDressUpController(QWidget* parent = nullptr);
    ~ZRDressUpController() override;

    const std::vector<std::string>& dataSource() const { return dataSource_; }
    toolkit::TableView* tableView() const { return tableView_; }

    // The table calls these with row indices below numberOfRowsInSection, and those indices look
    // up dataSource_.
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
    // Row keys in display order: "cap", "colorfulBubbles", "chatFont" and "chatBG". The vector is
    // empty until viewDidLoad fills it.
    std::vector<std::string> dataSource_;
    // Null until viewDidLoad creates the table; layoutSubviews checks for this.
    toolkit::TableView* tableView_ = nullptr;
};
