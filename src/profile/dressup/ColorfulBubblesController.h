/*
 * Declares a controller that is both the data source and the delegate of its own table;
 * viewDidLoad builds the table and layoutSubviews sizes it.
 */
#pragma once
#include "app/navigation/ZarvoViewController.h"

#include "toolkit/lists/TableViewDataSource.h"

namespace toolkit {
class TableView;
}

// The bubble-style list: one row of two bubble pictures. No screen opens it
// and choosing a style does nothing yet.
class ColorfulBubblesController : public ZarvoViewController,
                                  public toolkit::TableViewDataSource,
                                  public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    explicit ColorfulBubblesController(QWidget* parent = nullptr);

    // The table asks these for its content: one row, 70 points high, holding a ColorfulBubbleCell.
    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    // Null until viewDidLoad creates the table; layoutSubviews checks for this.
    toolkit::TableView* tableView_ = nullptr;
};
