/*
 * Shows a scrolling list of sections and rows and keeps live cell widgets only for the rows in the
 * viewport. Row and header heights are cached per section as a height list plus running tops, so a
 * row's content position is its section's top plus header plus its row top. Loading, row edits and
 * resizes rebuild those numbers, and layoutCells then places visible cells, sticky section headers
 * and the header and footer views at offset_. Cells that leave the viewport go to per-identifier
 * spare pools that dequeue draws from. The hidden scroll bar mirrors offset_, and syncingBar_
 * keeps its echo from counting as a user scroll.
 */
#include "toolkit/lists/TableView.h"

#include "base/Logger.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/GuiThread.h"
#include "toolkit/core/NextPaint.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/lists/TableViewDataSource.h"

#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace toolkit {

namespace {
constexpr double kScrollDuration = 0.3;
// Header height used when the delegate defers and the data source gives the section a non-empty
// title.
constexpr double kTitleHeaderHeight = 22;
// Rows measured past the viewport at a lazy load, in estimated rows.
constexpr double kMeasuredMarginRows = 2;
}  // namespace

TableView::TableView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // Like a phone's list: no scroll bars taking width; the wheel still scrolls.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The offset is read straight from the bar's value, so each wheel or arrow step moves the
    // content by 20.
    verticalScrollBar()->setSingleStep(20);
    // The viewport fills with the table's base role: a screen's background
    // colour for the table shows between and below the rows.
    setBackgroundColor(this, Qt::white);
    // A release of the bar's slider ends a drag with no deceleration, hence the false passed to
    // the delegate.
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        if (delegate_) delegate_->scrollViewDidEndDragging(*this, false);
    });
}

TableView::~TableView() {
    // Cells and headers are children of the viewport and go with it; the data
    // source and delegate are not asked anything any more.
    dataSource_ = nullptr;
    delegate_ = nullptr;
}

void TableView::registerCell(const QString& identifier, std::function<TableViewCell*()> factory) {
    // A second registration under the same identifier replaces the first. Cells a factory makes
    // are adopted only when the data source hands them to layoutCells.
    factories_[identifier.toStdString()] = std::move(factory);
}

TableViewCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier) {
    TK_REQUIRE_GUI_THREAD();
    const std::string key = identifier.toStdString();
    // The pool is last-in first-out: the cell enqueued most recently is reused first.
    auto it = spare_.find(key);
    if (it != spare_.end() && !it->second.empty()) {
        TableViewCell* cell = it->second.back();
        it->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto f = factories_.find(key);
    // Falls back to the factory only when the pool is empty, and gives nullptr when no factory is
    // registered.
    if (f != factories_.end() && f->second) return f->second();
    return nullptr;
}

void TableView::stockReusableCell(TableViewCell* cell) {
    TK_REQUIRE_GUI_THREAD();
    if (!cell) return;
    adopt(cell);
    enqueue(cell);
    const std::string key = cell->reuseIdentifier().toStdString();
    // poolSizes_ only grows. Stocking six cells of one identifier makes trimPools keep six spares
    // of it instead of kSparePerIdentifier.
    size_t& keep = poolSizes_[key];
    keep = std::max(keep, spare_[key].size());
}

int TableView::numberOfRowsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    // Counts come from the cached heights, not the data source, so they match what was last loaded
    // or edited.
    return static_cast<int>(sections_[section].heights.size());
}

double TableView::askRowHeight(const IndexPath& path) {
    ++heightRequests_;
    // Every height request is counted for takeHeightRequests. Non-finite and non-positive answers
    // become 0, and rowsBetween never shows a row of that height.
    const double h = delegate_ ? delegate_->heightForRowAtIndexPath(*this, path) : rowHeight_;
    return std::isfinite(h) && h > 0 ? h : 0;
}

double TableView::askHeaderHeight(int section) {
    // A negative delegate answer, or no delegate at all, means the default: 22 for a titled
    // section, otherwise no header.
    double h = delegate_ ? delegate_->heightForHeaderInSection(*this, section) : -1;
    if (h < 0) {
        const bool titled = dataSource_ && !dataSource_->titleForHeaderInSection(*this, section).isEmpty();
        h = titled ? kTitleHeaderHeight : 0;
    }
    return h;
}

void TableView::recomputeTops(Section& s) {
    // tops holds one more entry than heights, so tops.back() is the rows' total. For example,
    // heights {44, 30} give tops {0, 44, 74}.
    s.tops.resize(s.heights.size() + 1);
    s.tops[0] = 0;
    for (size_t i = 0; i < s.heights.size(); ++i) s.tops[i + 1] = s.tops[i] + s.heights[i];
}

void TableView::loadSection(int section, Section& s, bool lazy) {
    // Callers check that dataSource_ is set before calling this. A negative row count is treated
    // as an empty section.
    const int rows = std::max(0, dataSource_->numberOfRowsInSection(*this, section));
    s.header = askHeaderHeight(section);
    s.heights.resize(rows);
    // Lazy rows hold the estimate and count towards unmeasured_ until measureRow asks their real
    // height.
    s.measured.assign(rows, lazy ? 0 : 1);
    if (lazy) {
        std::fill(s.heights.begin(), s.heights.end(), estimatedRowHeight_);
        unmeasured_ += rows;
    } else {
        for (int r = 0; r < rows; ++r) s.heights[r] = askRowHeight({section, r});
    }
    recomputeTops(s);
}

bool TableView::measureRow(int section, int row) {
    Section& s = sections_[section];
    // The caller must pass a valid section and row. The caller also recomputes tops, since this
    // leaves them stale.
    if (s.measured[row]) return false;
    s.heights[row] = askRowHeight({section, row});
    s.measured[row] = 1;
    --unmeasured_;
    return true;
}

void TableView::measureFromEnd() {
    const double wanted = viewportHeight() + kMeasuredMarginRows * estimatedRowHeight_;
    // The footer sits at the very end, so its height counts towards filling the viewport first.
    double filled = footerView_ ? footerView_->height() : 0;
    for (int s = numberOfSections() - 1; s >= 0 && filled < wanted; --s) {
        Section& sec = sections_[s];
        for (int r = static_cast<int>(sec.heights.size()) - 1; r >= 0 && filled < wanted; --r) {
            measureRow(s, r);
            filled += sec.heights[r];
        }
        // Only the section tops inside each section are refreshed here. loadSections recomputes
        // the section tops afterwards.
        recomputeTops(sec);
        filled += sec.header;
    }
}

std::vector<IndexPath> TableView::rowsBetween(double top, double bottom) const {
    std::vector<IndexPath> rows;
    IndexPath first;
    double firstY = 0;
    // The walk starts at the row under offset_, so the rows come out in section, then row order.
    // layoutCells' binary_search relies on that order.
    if (!firstVisible(&first, &firstY)) return rows;
    for (int s = first.section; s < numberOfSections(); ++s) {
        const Section& sec = sections_[s];
        const double rowsTop = sec.top + sec.header;
        if (rowsTop >= bottom) break;
        for (int r = s == first.section ? first.row : 0; r < static_cast<int>(sec.heights.size()); ++r) {
            const double y = rowsTop + sec.tops[r];
            if (y >= bottom) break;
            // A row is kept when its span [y, y + height) overlaps [top, bottom). A row that only
            // touches top is left out.
            if (sec.heights[r] > 0 && y + sec.heights[r] > top) rows.push_back({s, r});
        }
    }
    return rows;
}

void TableView::measureRowsInSight() {
    // Each turn measures at least one row; rows measured shorter than the
    // estimate can bring more into sight.
    while (unmeasured_ > 0) {
        const std::vector<IndexPath> rows = rowsBetween(offset_, offset_ + viewportHeight());
        const IndexPath* anchor = nullptr;
        bool any = false;
        for (const auto& p : rows) {
            const bool measured = sections_[p.section].measured[p.row];
            any = any || !measured;
            // The pinned row wins as anchor. Otherwise the first measured row is used, because its
            // height will not change while the rows around it are measured.
            if (pinned_ && p == pin_) anchor = &p;
            else if (measured && !anchor) anchor = &p;
        }
        if (!any) return;
        if (!anchor) anchor = &rows.front();
        // The anchor's position on screen before measuring. For example, if it sits at 100 and the
        // rows above it grow by 30 in total, the offset rises by 30 and the anchor stays at 100.
        const double anchorY = rectForRowAtIndexPath(*anchor).top() - offset_;
        const double pinTop = pinned_ ? rectForRowAtIndexPath(pin_).top() : 0;
        std::vector<char> touched(sections_.size(), 0);
        for (const auto& p : rows)
            if (measureRow(p.section, p.row)) touched[p.section] = 1;
        for (size_t s = 0; s < sections_.size(); ++s)
            if (touched[s]) recomputeTops(sections_[s]);
        recomputeSectionTops();
        const double offset = std::clamp(rectForRowAtIndexPath(*anchor).top() - anchorY, 0.0, maxOffset());
        // A scroll under way goes on from the same content, to the same
        // content or the row it lands on.
        if (scrollAnimation_) {
            const double moved = pinned_ ? rectForRowAtIndexPath(pin_).top() - pinTop : offset - offset_;
            // Shifting scrollFrom_ by the same jump as offset_ keeps the animation's interpolated
            // position on the same content.
            scrollFrom_ += offset - offset_;
            // A pinned scroll follows its row's own movement, and any other scroll follows the
            // offset jump. The result is clamped, because content size changed too.
            scrollTarget_ = std::clamp(scrollTarget_ + moved, 0.0, maxOffset());
        }
        offset_ = offset;
        syncScrollBar();
    }
}

double TableView::headerViewHeight() const {
    return headerView_ ? headerView_->height() : 0;
}

// Sections stack one after another below the table header view, each taking its header plus its
// rows.
void TableView::recomputeSectionTops() {
    double y = headerViewHeight();
    for (auto& s : sections_) {
        s.top = y;
        y += s.header + s.rowsHeight();
    }
}

QSizeF TableView::contentSize() const {
    double h = headerViewHeight();
    for (const auto& s : sections_) h += s.header + s.rowsHeight();
    if (footerView_) h += footerView_->height();
    return QSizeF(viewport()->width(), h);
}

double TableView::viewportHeight() const {
    return viewport()->height();
}

double TableView::maxOffset() const {
    // Content shorter than the viewport gives 0, so it cannot scroll.
    return std::max(0.0, contentSize().height() - viewportHeight());
}

// A reload ends by taking the cells it showed into the window's paint: when
// rows come in right after a screen was pushed, that paint is queued already.
// (A scroll queues its paint after the cells it shows.)
void TableView::reloadData() {
    TK_REQUIRE_GUI_THREAD();
    loadSections();
    layoutCells();
    // The reload runs loadSections then layoutCells, so cells are laid out at the old offset,
    // clamped to the new content.
    NextPaint::takeInWidgetsShown();
}

void TableView::reloadDataShowingRow(const IndexPath& path, ScrollPosition position) {
    TK_REQUIRE_GUI_THREAD();
    loadSections();
    // A row outside the reloaded data leaves the reload at the old, clamped offset. Otherwise the
    // first layout is already at the row, and scrollViewDidScroll is sent.
    if (path.section < 0 || path.section >= numberOfSections() || path.row < 0 ||
        path.row >= numberOfRowsInSection(path.section)) {
        layoutCells();
    } else {
        applyOffset(std::clamp(offsetShowing(path, position), 0.0, maxOffset()), true);
    }
    NextPaint::takeInWidgetsShown();
}

void TableView::reloadDataShowingEnd() {
    TK_REQUIRE_GUI_THREAD();
    // The load is lazy only when an estimate is set. measureFromEnd then measures the rows that
    // the end offset will show.
    loadSections(estimatedRowHeight_ > 0);
    applyOffset(maxOffset(), true);
    NextPaint::takeInWidgetsShown();
}

void TableView::layoutViewportNow() {
    // Setting the same margins again makes the scroll area place its viewport at its current size
    // before any widths are read.
    if (testAttribute(Qt::WA_PendingResizeEvent)) setViewportMargins(viewportMargins());
}

void TableView::loadSections(bool lazy) {
    layoutViewportNow();
    loaded_ = true;
    // A running scroll would interpolate over offsets of the old content, so it is cancelled.
    if (scrollAnimation_) Animator::cancel(scrollAnimation_);
    // Old cells go to the pools still shown, so the layout that follows can reuse them without
    // flicker.
    clearVisible();
    sections_.clear();
    unmeasured_ = 0;
    if (dataSource_) {
        sections_.resize(std::max(0, dataSource_->numberOfSectionsInTableView(*this)));
        for (int s = 0; s < numberOfSections(); ++s) loadSection(s, sections_[s], lazy);
        if (lazy) measureFromEnd();
    }
    // Recording the width here stops resizeEvent from asking every height again at a width these
    // heights were just taken for.
    laidOutWidth_ = viewport()->width();
    recomputeSectionTops();
    // The previous offset is kept when the new content is still long enough. This function lays
    // nothing out; its callers do.
    offset_ = std::clamp(offset_, 0.0, maxOffset());
    syncScrollBar();
}

void TableView::relayout() {
    recomputeSectionTops();
    // The header and footer views' heights are read live from the widgets, so this picks up a
    // changed height.
    applyOffset(std::clamp(offset_, 0.0, maxOffset()), false);
}

void TableView::setTableHeaderView(QWidget* view) {
    TK_REQUIRE_GUI_THREAD();
    // Setting the same view again does not delete it and only relayouts. Any other previous view
    // is hidden at once and deleted later.
    if (headerView_ && headerView_ != view) headerView_->deleteLater(), headerView_->hide();
    headerView_ = view;
    if (view) {
        view->setParent(viewport());
        view->show();
    }
    relayout();
}

QWidget* TableView::takeTableHeaderView() {
    TK_REQUIRE_GUI_THREAD();
    QWidget* view = headerView_;
    headerView_ = nullptr;
    // The view is hidden only while the table still parents it. It stays a child of the viewport
    // until the caller reparents it.
    if (view && view->parentWidget() == viewport()) view->hide();
    relayout();
    return view;
}

void TableView::setTableFooterView(QWidget* view) {
    TK_REQUIRE_GUI_THREAD();
    // Like the header view: the old footer is deleted later unless it is the same view.
    if (footerView_ && footerView_ != view) footerView_->deleteLater(), footerView_->hide();
    footerView_ = view;
    if (view) {
        view->setParent(viewport());
        view->show();
    }
    relayout();
}

bool TableView::firstVisible(IndexPath* path, double* screenY) const {
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& sec = sections_[s];
        const double rowsTop = sec.top + sec.header;
        // Empty sections are skipped, and so are sections whose rows end at or above the offset.
        if (sec.heights.empty() || rowsTop + sec.rowsHeight() <= offset_) continue;
        const double rel = offset_ - rowsTop;
        int row = 0;
        // With the offset in the section's header, or above it, rel is negative and the first row
        // is used.
        if (rel > 0) {
            // upper_bound minus one picks the row whose span holds rel. For example, tops {0, 44,
            // 74} and rel 50 give index 2 - 1 = row 1.
            row = static_cast<int>(std::upper_bound(sec.tops.begin(), sec.tops.end(), rel) -
                                   sec.tops.begin()) - 1;
            row = std::clamp(row, 0, static_cast<int>(sec.heights.size()) - 1);
        }
        *path = {s, row};
        *screenY = rowsTop + sec.tops[row] - offset_;
        return true;
    }
    return false;
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath& p) const {
    // An empty rect marks a path outside the table.
    if (p.section < 0 || p.section >= numberOfSections()) return {};
    const Section& s = sections_[p.section];
    if (p.row < 0 || p.row >= static_cast<int>(s.heights.size())) return {};
    return QRectF(0, s.top + s.header + s.tops[p.row], viewport()->width(), s.heights[p.row]);
}

bool TableView::indexPathForRowAtPoint(const QPointF& point, IndexPath* path) const {
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& sec = sections_[s];
        const double rel = point.y() - sec.top - sec.header;
        // Points in a section's header, in the table header or footer view, or past the content
        // all give false.
        if (rel < 0 || rel >= sec.rowsHeight()) continue;
        const int row = static_cast<int>(std::upper_bound(sec.tops.begin(), sec.tops.end(), rel) -
                                         sec.tops.begin()) - 1;
        *path = {s, std::clamp(row, 0, static_cast<int>(sec.heights.size()) - 1)};
        return true;
    }
    return false;
}

void TableView::adopt(TableViewCell* cell) {
    // Only a cell new to this table is reparented and counted. Separators are applied on every
    // adoption.
    if (cell->table_ != this) {
        cell->setParent(viewport());
        cell->table_ = this;
        ++cellsAdopted_;
    }
    cell->setSeparatorVisible(separators_);
}

void TableView::enqueue(TableViewCell* cell, bool keepShown) {
    if (!keepShown) cell->hide();
    cell->setSelected(false);
    // The caller removes the cell from visible_. This only hides it, deselects it and pools it
    // under its identifier.
    spare_[cell->reuseIdentifier().toStdString()].push_back(cell);
}

void TableView::trimPools() {
    for (auto& [id, cells] : spare_) {
        const auto stocked = poolSizes_.find(id);
        // For example, a pool stocked with six cells keeps six, and every other pool keeps four.
        // Surplus cells are cut loose from the table and deleted later.
        const size_t keep = std::max(static_cast<size_t>(kSparePerIdentifier),
                                     stocked == poolSizes_.end() ? size_t{0} : stocked->second);
        while (cells.size() > keep) {
            TableViewCell* extra = cells.back();
            cells.pop_back();
            extra->table_ = nullptr;
            extra->deleteLater();
        }
    }
}

void TableView::clearVisible() {
    // The next layout follows at once: cells it shows again are not hidden on the way.
    for (auto& [path, cell] : visible_) enqueue(cell, true);
    visible_.clear();
    for (auto& [section, header] : headers_)
        if (header) {
            header->hide();
            // Headers are rebuilt by the next layout, since header heights may have changed.
            header->deleteLater();
        }
    headers_.clear();
}

QWidget* TableView::makeHeader(int section) {
    QWidget* w = delegate_ ? delegate_->viewForHeaderInSection(*this, section) : nullptr;
    // With no delegate view, the section title goes in a plain bold label.
    if (!w) {
        auto* label = new QLabel;
        label->setText(dataSource_ ? dataSource_->titleForHeaderInSection(*this, section) : QString());
        label->setFont(Fonts::boldSystemFont(14));
        label->setIndent(15);
        setBackgroundColor(label, rgba(0xF7F7F7));
        w = label;
    }
    w->setParent(viewport());
    w->show();
    return w;
}

void TableView::layoutCells() {
    layoutViewportNow();
    // Measuring first means rowsBetween and the cell geometry below use real heights, not
    // estimates.
    if (unmeasured_ > 0) measureRowsInSight();
    const double top = offset_;
    const double bottom = offset_ + viewportHeight();
    const int width = viewport()->width();

    // Rows on screen (rows of no height get no widget).
    const std::vector<IndexPath> needed = rowsBetween(top, bottom);

    // Rows that left go to the spare pool first, so the new ones can reuse them.
    for (auto it = visible_.begin(); it != visible_.end();) {
        // binary_search needs needed in IndexPath order, which rowsBetween gives.
        if (!std::binary_search(needed.begin(), needed.end(), it->first)) {
            enqueue(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<std::pair<IndexPath, TableViewCell*>> appeared;
    for (const auto& p : needed) {
        const QRectF r = rectForRowAtIndexPath(p);
        // Geometry is in viewport coordinates: the content position minus the offset.
        const QRect onScreen = pixelRect(QRectF(0, r.y() - offset_, width, r.height()));
        auto it = visible_.find(p);
        if (it != visible_.end()) {
            it->second->setGeometry(onScreen);
            continue;
        }
        TableViewCell* cell = dataSource_ ? dataSource_->cellForRowAtIndexPath(*this, p) : nullptr;
        if (!cell) {
            BLOG(Error, "table data source gave no cell for row " << p.row << " of section " << p.section);
            continue;
        }
        adopt(cell);
        // A cell the data source gave without dequeuing it may still sit in a pool. Removing it
        // keeps it from being both visible and spare.
        for (auto& [section, list] : spare_) list.erase(std::remove(list.begin(), list.end(), cell), list.end());
        cell->setGeometry(onScreen);
        // Selection follows the path, not the widget, so a reused cell shows the right state.
        cell->setSelected(hasSelection_ && selected_ == p);
        visible_[p] = cell;
        appeared.emplace_back(p, cell);
    }
    // willDisplayCell runs only after every new cell is placed and entered in visible_, and before
    // it shows.
    for (auto& [p, cell] : appeared) {
        if (delegate_) delegate_->willDisplayCell(*this, cell, p);
        cell->show();
    }

    // Section headers stick to the top while their section is on screen.
    std::map<int, QPointer<QWidget>> headers;
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& sec = sections_[s];
        const double end = sec.top + sec.header + sec.rowsHeight();
        if (sec.header <= 0 || end <= top || sec.top >= bottom) continue;
        QPointer<QWidget> h;
        auto it = headers_.find(s);
        if (it != headers_.end() && it->second) {
            h = it->second;
            headers_.erase(it);
        } else {
            h = makeHeader(s);
        }
        // The header stays at the viewport's top while its section is there, and is pushed up as
        // the section's end arrives. For example, with top 100, header 22 and end 422: offset 200
        // gives 200, and offset 410 gives min(410, 400) = 400.
        const double y = std::min(std::max(sec.top, top), end - sec.header);
        setFrame(h, QRectF(0, y - offset_, width, sec.header));
        // Raising keeps sticky headers over the cells they cover.
        h->raise();
        headers[s] = h;
    }
    // Headers still in headers_ at this point belong to sections no longer on screen.
    for (auto& [s, h] : headers_)
        if (h) {
            h->hide();
            h->deleteLater();
        }
    headers_ = std::move(headers);

    if (headerView_) headerView_->setGeometry(0, static_cast<int>(std::lround(-offset_)), width, headerView_->height());
    if (footerView_) {
        const double y = contentSize().height() - footerView_->height();
        footerView_->setGeometry(0, static_cast<int>(std::lround(y - offset_)), width, footerView_->height());
    }
    // Pool cells left shown by clearVisible and not reused by this layout are hidden now.
    for (auto& [id, cells] : spare_)
        for (TableViewCell* cell : cells)
            if (!cell->isHidden()) cell->hide();
    trimPools();
}

void TableView::syncScrollBar() {
    // Setting the bar's value triggers scrollContentsBy, which the flag makes ignore this change.
    syncingBar_ = true;
    QScrollBar* bar = verticalScrollBar();
    // The range is rounded up so the bar can reach a fractional maximum offset.
    bar->setRange(0, static_cast<int>(std::ceil(maxOffset())));
    bar->setPageStep(std::max(1, static_cast<int>(viewportHeight())));
    bar->setValue(static_cast<int>(std::lround(offset_)));
    syncingBar_ = false;
}

void TableView::applyOffset(double offset, bool notify) {
    offset_ = offset;
    syncScrollBar();
    layoutCells();
    // Only moves that go through scrollTo, reloadDataShowingRow or reloadDataShowingEnd notify.
    // relayout and row edits do not.
    if (notify && delegate_) delegate_->scrollViewDidScroll(*this);
}

void TableView::setContentOffset(const QPointF& offset, bool animated) {
    TK_REQUIRE_GUI_THREAD();
    scrollTo(offset.y(), animated, nullptr);
}

void TableView::scrollTo(double offset, bool animated, const IndexPath* pin) {
    if (scrollAnimation_) Animator::cancel(scrollAnimation_);
    pinned_ = pin != nullptr;
    if (pin) pin_ = *pin;
    // A scroll beyond the content clamps to its ends.
    const double target = std::clamp(offset, 0.0, maxOffset());
    if (!animated) {
        applyOffset(target, true);
        // A jump needs no pin, because no later measuring can move its row while it is under way.
        pinned_ = false;
        return;
    }
    scrollFrom_ = offset_;
    scrollTarget_ = target;
    scrollAnimation_ = Animator::animate(
        this, kScrollDuration, Animator::Curve::EaseInOut,
        [this](double p) { applyOffset(scrollFrom_ + (scrollTarget_ - scrollFrom_) * p, true); },
        [this](bool) {
            // Clears the id and pin whatever the bool passed to the completion callback says.
            scrollAnimation_ = 0;
            pinned_ = false;
        });
}

QPointF TableView::targetContentOffset() const {
    return QPointF(0, Animator::isRunning(scrollAnimation_) ? scrollTarget_ : offset_);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& path, ScrollPosition position, bool animated) {
    TK_REQUIRE_GUI_THREAD();
    const QRectF r = rectForRowAtIndexPath(path);
    if (r.isNull() && r.height() == 0 && numberOfRowsInSection(path.section) <= path.row) return;
    // An unmeasured target would be placed by its estimate. It is measured first, and offset_ is
    // moved without a layout so the first visible row stays where it is on screen.
    if (path.section >= 0 && path.row >= 0 && !sections_[path.section].measured[path.row]) {
        // Its real height places it; the rows in sight stay where they are.
        IndexPath anchor;
        double anchorY = 0;
        const bool anchored = firstVisible(&anchor, &anchorY);
        measureRow(path.section, path.row);
        recomputeTops(sections_[path.section]);
        recomputeSectionTops();
        if (anchored) offset_ = std::clamp(rectForRowAtIndexPath(anchor).top() - anchorY, 0.0, maxOffset());
    }
    // The path is pinned, so rows measured during the scroll keep the scroll landing on it.
    scrollTo(offsetShowing(path, position), animated, &path);
}

double TableView::offsetShowing(const IndexPath& path, ScrollPosition position) const {
    const QRectF r = rectForRowAtIndexPath(path);
    const double h = viewportHeight();
    // The result is not clamped here. Every caller clamps it to [0, maxOffset()].
    double y = offset_;
    switch (position) {
        case ScrollPosition::Top: y = r.top(); break;
        case ScrollPosition::Middle: y = r.center().y() - h / 2; break;
        case ScrollPosition::Bottom: y = r.bottom() - h; break;
        case ScrollPosition::None:
            // Scrolls as little as it can: a row fully in sight leaves y unchanged. For example,
            // with viewport 600 at offset 0, a row spanning 700 to 744 gives 144.
            if (r.top() < offset_) y = r.top();
            else if (r.bottom() > offset_ + h) y = r.bottom() - h;
            break;
    }
    return y;
}

void TableView::restoreAnchor(const IndexPath& anchor, double screenY) {
    double target = offset_;
    // An anchor past the table's end keeps the current offset, which is then only clamped.
    if (anchor.section < numberOfSections() && anchor.row < numberOfRowsInSection(anchor.section))
        target = rectForRowAtIndexPath(anchor).top() - screenY;
    applyOffset(std::clamp(target, 0.0, maxOffset()), false);
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths) {
    TK_REQUIRE_GUI_THREAD();
    IndexPath anchor;
    double anchorY = 0;
    const bool anchored = firstVisible(&anchor, &anchorY);
    std::vector<IndexPath> sorted(paths);
    // Ascending order makes each path name its row's final index. For example, inserting rows 2
    // and 3 puts new rows at 2 and 3, with the old row 2 ending up at 4. Duplicate paths insert
    // twice.
    std::sort(sorted.begin(), sorted.end());
    for (const auto& p : sorted) {
        if (p.section < 0 || p.section >= numberOfSections() || p.row < 0 ||
            p.row > numberOfRowsInSection(p.section)) {
            BLOG(Error, "row insert outside the table; reloading it whole");
            // Rows inserted before the bad path are already in place. The full reload rebuilds
            // everything from the data source anyway.
            reloadData();
            return;
        }
        auto& sec = sections_[p.section];
        // An inserted row's height is asked at once, so it counts as measured even in a lazy
        // table.
        sec.heights.insert(sec.heights.begin() + p.row, askRowHeight(p));
        sec.measured.insert(sec.measured.begin() + p.row, 1);
        std::map<IndexPath, TableViewCell*> moved;
        for (auto& [q, cell] : visible_)
            moved[q.section == p.section && q.row >= p.row ? IndexPath{q.section, q.row + 1} : q] = cell;
        visible_ = std::move(moved);
        if (hasSelection_ && selected_.section == p.section && selected_.row >= p.row) ++selected_.row;
        // Moving the anchor with its row keeps that row's content at its old place on screen. Rows
        // inserted above it push the offset down by their height.
        if (anchored && anchor.section == p.section && anchor.row >= p.row) ++anchor.row;
    }
    relayoutAfterRowChanges(anchored, anchor, anchorY);
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths) {
    TK_REQUIRE_GUI_THREAD();
    IndexPath anchor;
    double anchorY = 0;
    const bool anchored = firstVisible(&anchor, &anchorY);
    std::vector<IndexPath> sorted(paths);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Descending order keeps each remaining path's original index valid while rows above it are
    // removed.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        const IndexPath p = *it;
        if (p.section < 0 || p.section >= numberOfSections() || p.row < 0 ||
            p.row >= numberOfRowsInSection(p.section)) {
            BLOG(Error, "row delete outside the table; reloading it whole");
            reloadData();
            return;
        }
        auto& sec = sections_[p.section];
        // An unmeasured row leaving the table must leave unmeasured_ too, or measureRowsInSight
        // would keep looping.
        if (!sec.measured[p.row]) --unmeasured_;
        sec.heights.erase(sec.heights.begin() + p.row);
        sec.measured.erase(sec.measured.begin() + p.row);
        std::map<IndexPath, TableViewCell*> moved;
        for (auto& [q, cell] : visible_) {
            if (q == p) {
                // The deleted row's cell is hidden and pooled right away.
                enqueue(cell);
                continue;
            }
            moved[q.section == p.section && q.row > p.row ? IndexPath{q.section, q.row - 1} : q] = cell;
        }
        visible_ = std::move(moved);
        if (hasSelection_ && selected_ == p) hasSelection_ = false;
        else if (hasSelection_ && selected_.section == p.section && selected_.row > p.row) --selected_.row;
        // A deleted anchor hands its place to the row that follows it.
        if (anchored && anchor.section == p.section && anchor.row > p.row) --anchor.row;
    }
    relayoutAfterRowChanges(anchored, anchor, anchorY);
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths) {
    TK_REQUIRE_GUI_THREAD();
    IndexPath anchor;
    double anchorY = 0;
    const bool anchored = firstVisible(&anchor, &anchorY);
    for (const auto& p : paths) {
        if (p.section < 0 || p.section >= numberOfSections() || p.row < 0 ||
            p.row >= numberOfRowsInSection(p.section))
            continue;
        // An unmeasured row is measured, and a measured one is asked again, since its content may
        // have changed.
        if (!measureRow(p.section, p.row)) sections_[p.section].heights[p.row] = askRowHeight(p);
        auto it = visible_.find(p);
        if (it != visible_.end()) {
            // Dropping the visible cell makes the next layout ask the data source for a fresh
            // cell.
            enqueue(it->second);
            visible_.erase(it);
        }
    }
    relayoutAfterRowChanges(anchored, anchor, anchorY);
}

void TableView::relayoutAfterRowChanges(bool anchored, const IndexPath& anchor, double anchorY) {
    // Every section is recomputed, because edits may touch any section.
    for (auto& s : sections_) recomputeTops(s);
    recomputeSectionTops();
    if (anchored) restoreAnchor(anchor, anchorY);
    else applyOffset(std::clamp(offset_, 0.0, maxOffset()), false);
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& path) const {
    auto it = visible_.find(path);
    // Only visible rows have cells, so an off-screen row gives nullptr.
    return it == visible_.end() ? nullptr : it->second;
}

bool TableView::indexPathForCell(const TableViewCell* cell, IndexPath* path) const {
    // A linear scan over the visible rows, so its cost grows with the number of rows in sight.
    for (const auto& [p, c] : visible_)
        if (c == cell) {
            *path = p;
            return true;
        }
    return false;
}

std::vector<TableViewCell*> TableView::visibleCells() const {
    std::vector<TableViewCell*> out;
    // The cells come out in IndexPath order, because visible_ is a map keyed by path.
    for (const auto& [p, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (const auto& [p, c] : visible_) out.push_back(p);
    return out;
}

bool TableView::indexPathForSelectedRow(IndexPath* path) const {
    if (hasSelection_) *path = selected_;
    return hasSelection_;
}

void TableView::selectRowAtIndexPath(const IndexPath& path) {
    // Only one row is selected at a time. Selecting one unmarks the old row's cell if it is
    // visible, and the delegate is not told.
    if (hasSelection_)
        if (auto* old = cellForRowAtIndexPath(selected_)) old->setSelected(false);
    hasSelection_ = true;
    selected_ = path;
    if (auto* cell = cellForRowAtIndexPath(path)) cell->setSelected(true);
}

void TableView::deselectRowAtIndexPath(const IndexPath& path) {
    // A path other than the selected one is ignored.
    if (!hasSelection_ || selected_ != path) return;
    hasSelection_ = false;
    if (auto* cell = cellForRowAtIndexPath(path)) cell->setSelected(false);
}

size_t TableView::takeHeightRequests() {
    const size_t n = heightRequests_;
    heightRequests_ = 0;
    return n;
}

void TableView::cellWasTapped(TableViewCell* cell) {
    IndexPath p;
    // A tap on a cell that is not visible, such as one in a pool, is ignored.
    if (!indexPathForCell(cell, &p)) return;
    selectRowAtIndexPath(p);
    if (delegate_) delegate_->didSelectRowAtIndexPath(*this, p);
}

void TableView::scrollContentsBy(int, int) {
    // Skips the echo of syncScrollBar's own setValue, so only user scrolls of the bar or wheel get
    // through.
    if (syncingBar_) return;
    // A user scroll takes over from any pin. The offset becomes the bar's integer value.
    pinned_ = false;
    offset_ = verticalScrollBar()->value();
    layoutCells();
    if (delegate_) delegate_->scrollViewDidScroll(*this);
}

void TableView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The first resize loads the data at the real size. Without a data source, nothing is loaded
    // yet.
    if (!loaded_) {
        if (dataSource_) reloadData();
        return;
    }
    // A height-only resize skips re-measuring and only clamps and lays out, since more or fewer
    // rows may now fit.
    if (viewport()->width() != laidOutWidth_ && dataSource_) {
        // Heights may follow the width: ask them again, keeping the first row still.
        laidOutWidth_ = viewport()->width();
        IndexPath anchor;
        double anchorY = 0;
        const bool anchored = firstVisible(&anchor, &anchorY);
        for (int s = 0; s < numberOfSections(); ++s) {
            auto& sec = sections_[s];
            // Rows not measured yet keep the estimate until they show.
            for (int r = 0; r < static_cast<int>(sec.heights.size()); ++r)
                if (sec.measured[r]) sec.heights[r] = askRowHeight({s, r});
            recomputeTops(sec);
        }
        recomputeSectionTops();
        if (anchored) {
            restoreAnchor(anchor, anchorY);
            return;
        }
    }
    // Content that shrank below the viewport, or a taller viewport, clamps the offset back into
    // range.
    applyOffset(std::clamp(offset_, 0.0, maxOffset()), false);
}

}  // namespace toolkit
