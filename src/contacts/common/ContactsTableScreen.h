#pragma once
#include "app/navigation/ZarvoViewController.h"

#include "toolkit/lists/TableViewDataSource.h"

#include <QColor>

namespace toolkit {
class TableView;
}

// A screen of the contacts layer that is one table over its whole view,
// the screen being its data source and delegate.
class ContactsTableScreen : public ZarvoViewController,
                            public toolkit::TableViewDataSource,
                            public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    explicit ContactsTableScreen(QWidget* parent = nullptr);
    ~ContactsTableScreen() override;

    toolkit::TableView* tableView() const { return tableView_; }

protected:
    // The table ("tableView", no separators), filling the view; an invalid
    // colour leaves the table white.
    toolkit::TableView* makeTableView(const QColor& background = QColor());
    // Places the table; a header as wide as the table follows its width.
    void layoutSubviews() override;

private:
    toolkit::TableView* tableView_ = nullptr;
};
