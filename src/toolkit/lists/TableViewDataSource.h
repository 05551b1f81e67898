#pragma once
#include "toolkit/lists/IndexPath.h"

#include <QString>

class QWidget;

namespace toolkit {

class TableView;
class TableViewCell;

// What a table shows: sections, rows and a cell per visible row. The table
// asks for cells only for the rows it shows; a data source takes a spare cell
// with dequeueReusableCellWithIdentifier before making a new one.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView& tableView);  // 1
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    virtual TableViewCell* cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
    // A plain header showing this title when the delegate gives no header view.
    virtual QString titleForHeaderInSection(TableView& tableView, int section);
};

// How a table lays out and what it reports. Row heights are asked once per
// row when the table (re)loads, when rows are inserted or reloaded and when
// its width changes; scrolling asks nothing. A data source whose heights cost
// something (laid-out text) keeps them per row.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual double heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);  // rowHeight
    // Negative: 22 when the section has a title, else 0.
    virtual double heightForHeaderInSection(TableView& tableView, int section);
    // A new header view (the table owns it and drops it when the header
    // scrolls away), or nullptr for the plain title header.
    virtual QWidget* viewForHeaderInSection(TableView& tableView, int section);
    virtual void willDisplayCell(TableView& tableView, TableViewCell* cell, const IndexPath& indexPath) {}
    virtual void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual void scrollViewDidScroll(TableView& tableView) {}
    virtual void scrollViewDidEndDragging(TableView& tableView, bool willDecelerate) {}
};

}  // namespace toolkit
