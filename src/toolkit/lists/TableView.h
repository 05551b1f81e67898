#pragma once
#include "toolkit/core/Animator.h"
#include "toolkit/lists/IndexPath.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

namespace toolkit {

class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;

// A scrolling list of sections and rows that keeps widgets only for the rows
// it shows. Heights come from the delegate once per row (on reload, insert,
// row reload and width change) and are kept; scrolling only moves, reuses and
// asks for cells. Cells that scroll away go to a spare pool per reuse
// identifier (a few are kept), from which the data source takes them with
// dequeueReusableCellWithIdentifier.
//
// Inserting or deleting rows keeps the first visible row where it is on
// screen: rows paged in above it push the content offset down by their
// height, rows added below it move nothing.
//
// With an estimated row height set, a load that lands at the end asks the
// heights of the last rows only, upward until the viewport and a margin are
// filled; the rows above hold the estimate, unmeasured. A layout about to
// show an unmeasured row (a scroll, a scroll to a row) asks its real height
// first and keeps the rows in sight where they are on screen; content size
// and scroll bar follow as rows get measured.
class TableView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ScrollPosition { None, Top, Middle, Bottom };
    static constexpr int kSparePerIdentifier = 4;

    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    TableViewDataSource* dataSource() const { return dataSource_; }
    TableViewDelegate* delegate() const { return delegate_; }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    void setSeparatorsVisible(bool visible) { separators_ = visible; }
    // The height unmeasured rows hold until shown; 0 (the default): every
    // load asks the height of every row. Applies from the next load.
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double height) { estimatedRowHeight_ = std::max(0.0, height); }

    // Views above the first section and below the last; the table owns them.
    // After changing their height, call setTableHeaderView again (or relayout).
    QWidget* tableHeaderView() const { return headerView_; }
    void setTableHeaderView(QWidget* view);
    // Gives the header view back without deleting it (hidden, still a child
    // of the table until the caller places it elsewhere); nullptr for none.
    QWidget* takeTableHeaderView();
    QWidget* tableFooterView() const { return footerView_; }
    void setTableFooterView(QWidget* view);

    void reloadData();
    // Reloads and lands with that row where asked: the rows are laid out
    // once, there (a reload, then a scroll, would first make the cells of the
    // old offset).
    void reloadDataShowingRow(const IndexPath& path, ScrollPosition position);
    // Reloads and lands at the end of the content, the footer view in sight
    // (at the top when it all fits), laid out once there. With an estimated
    // row height, only the rows from the end up to a viewport and a margin
    // are measured.
    void reloadDataShowingEnd();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths);
    // The data source already counts the new rows / no longer counts the old.
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths);
    void relayout();

    TableViewCell* dequeueReusableCellWithIdentifier(const QString& identifier);
    // With a factory registered, dequeueing never gives nullptr.
    void registerCell(const QString& identifier, std::function<TableViewCell*()> factory);
    // Puts a cell made ahead of need, hidden, into the spare pool of its
    // identifier: the next dequeue of that identifier takes it. The pool
    // then keeps as many cells as were stocked (at least the usual few).
    void stockReusableCell(TableViewCell* cell);

    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    int numberOfRowsInSection(int section) const;
    TableViewCell* cellForRowAtIndexPath(const IndexPath& path) const;  // visible rows only
    bool indexPathForCell(const TableViewCell* cell, IndexPath* path) const;
    std::vector<TableViewCell*> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    // In content coordinates; an unmeasured row's holds the estimate.
    QRectF rectForRowAtIndexPath(const IndexPath& path) const;
    bool indexPathForRowAtPoint(const QPointF& contentPoint, IndexPath* path) const;

    QPointF contentOffset() const { return QPointF(0, offset_); }
    void setContentOffset(const QPointF& offset, bool animated = false);
    // Where the content comes to rest: the end of a running animated
    // scroll, else the offset.
    QPointF targetContentOffset() const;
    QSizeF contentSize() const;
    void scrollToRowAtIndexPath(const IndexPath& path, ScrollPosition position, bool animated);

    bool indexPathForSelectedRow(IndexPath* path) const;
    void selectRowAtIndexPath(const IndexPath& path);
    void deselectRowAtIndexPath(const IndexPath& path);

    // Every cell this table has been given by its data source so far.
    size_t cellsAdopted() const { return cellsAdopted_; }
    // Rows whose height was asked since the last call.
    size_t takeHeightRequests();

    void cellWasTapped(TableViewCell* cell);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lazy: rows hold the estimate, then those at the end are measured.
    void loadSections(bool lazy = false);
    double offsetShowing(const IndexPath& path, ScrollPosition position) const;
    struct Section {
        double header = 0;
        std::vector<double> heights;
        std::vector<char> measured;  // per row: its height was asked
        std::vector<double> tops;  // row i starts at tops[i] from the section's first row
        double top = 0;            // the section's header top in content coordinates
        double rowsHeight() const { return tops.empty() ? 0 : tops.back(); }
    };

    double askRowHeight(const IndexPath& path);
    double askHeaderHeight(int section);
    void loadSection(int section, Section& s, bool lazy);
    // Asks the height of a row not measured yet; its section's tops then
    // need recomputing. False when it was measured already.
    bool measureRow(int section, int row);
    // Measures the rows from the last upward until the viewport and a margin are filled.
    void measureFromEnd();
    // Measures the rows about to show at the offset, keeping a row in sight
    // (the pinned one, else the first measured) where it is on screen.
    void measureRowsInSight();
    // Rows whose span meets [top, bottom) (rows of no height never do).
    std::vector<IndexPath> rowsBetween(double top, double bottom) const;
    void scrollTo(double target, bool animated, const IndexPath* pin);
    void recomputeTops(Section& s);
    void recomputeSectionTops();
    double headerViewHeight() const;
    double viewportHeight() const;
    double maxOffset() const;
    void applyOffset(double offset, bool notify);
    void syncScrollBar();
    void layoutCells();
    // A table given its size while hidden gets its resize event only when
    // it shows, and until then its viewport keeps its old size: lays the
    // viewport out now, so rows are made and measured at the width they get.
    void layoutViewportNow();
    // A cell kept shown stays so until the next layout, which either reuses it
    // (no hide and show on a reload) or hides it.
    void enqueue(TableViewCell* cell, bool keepShown = false);
    void trimPools();
    void adopt(TableViewCell* cell);
    void clearVisible();
    bool firstVisible(IndexPath* path, double* screenY) const;
    void restoreAnchor(const IndexPath& anchor, double screenY);
    // After rows changed: row and section tops again, then the anchor row
    // back where it was on screen (or the offset clamped when none was).
    void relayoutAfterRowChanges(bool anchored, const IndexPath& anchor, double anchorY);
    QWidget* makeHeader(int section);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    double rowHeight_ = 44;
    double estimatedRowHeight_ = 0;
    size_t unmeasured_ = 0;
    // The row a scroll to a row lands on, kept in place while the rows
    // around it are measured.
    bool pinned_ = false;
    IndexPath pin_;
    bool separators_ = true;
    std::vector<Section> sections_;
    double offset_ = 0;
    bool syncingBar_ = false;
    bool loaded_ = false;
    int laidOutWidth_ = -1;
    AnimationId scrollAnimation_ = 0;
    double scrollFrom_ = 0;
    double scrollTarget_ = 0;
    QPointer<QWidget> headerView_;
    QPointer<QWidget> footerView_;
    std::map<IndexPath, TableViewCell*> visible_;
    std::map<int, QPointer<QWidget>> headers_;
    std::unordered_map<std::string, std::vector<TableViewCell*>> spare_;
    // Pools that keep more than kSparePerIdentifier (as many as were stocked).
    std::unordered_map<std::string, size_t> poolSizes_;
    std::unordered_map<std::string, std::function<TableViewCell*()>> factories_;
    bool hasSelection_ = false;
    IndexPath selected_;
    size_t cellsAdopted_ = 0;
    size_t heightRequests_ = 0;
};

}  // namespace toolkit
