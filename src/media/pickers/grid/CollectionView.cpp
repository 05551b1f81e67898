/*
 * Grid view that takes item frames from a FlowLayout and keeps widgets only for the items meeting
 * the visible bounds. layoutCells does the work: it asks the layout which indexes meet the visible
 * region, hides cells that left it into a spare pool, asks the delegate for cells for new items
 * while offering a spare, and places every visible cell in viewport coordinates by subtracting the
 * scroll offset. Scrolling, resizing, reloads and layout changes all end there. Selection is a set
 * of indexes that delete and insert remap before reloading; taps are found by hand from press and
 * release and go through the delegate's should and did hooks.
 */
#include "media/pickers/grid/CollectionView.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

CollectionView::CollectionView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bars are hidden but still hold the scroll offset that bounds and layoutCells read.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A notch of the wheel moves the grid as far as it moves a list (the
    // bar's own step, a single point, would hardly move it).
    verticalScrollBar()->setSingleStep(20);
    viewport()->setAutoFillBackground(false);
}

void CollectionView::setCollectionViewLayout(const FlowLayout& layout) {
    layout_ = layout;
    relayout();
}

void CollectionView::reloadData() {
    // Selected indexes at or past the new count are dropped; example: a count going from 10 to 6
    // drops selections 6 to 9. Every visible cell goes to the spare pool so the delegate refills
    // each one on the next layout.
    count_ = delegate_ ? delegate_->numberOfItems(*this) : 0;
    for (auto it = selected_.begin(); it != selected_.end();) it = *it >= count_ ? selected_.erase(it) : std::next(it);
    for (auto& [item, cell] : visible_) {
        if (cell) {
            cell->hide();
            spare_.push_back(cell);
        }
    }
    visible_.clear();
    relayout();
}

void CollectionView::reloadItems(const std::vector<int>& items) {
    for (int item : items) {
        auto it = visible_.find(item);
        if (it == visible_.end() || !it->second || !delegate_) continue;
        // The current cell is offered as the reusable one, so the delegate can refill it in place.
        QWidget* cell = delegate_->cellForItem(*this, item, it->second);
        it->second = cell;
        delegate_->setCellSelected(cell, isItemSelected(item));
    }
    layoutCells();
}

// Each kept selection moves down by the number of deleted indexes below it. Example: deleting
// {1,3} with {0,2,5} selected gives {0,1,3}; a selected index that is deleted drops out.
void CollectionView::deleteItems(const std::vector<int>& items) {
    std::vector<int> sorted(items);
    std::sort(sorted.begin(), sorted.end());
    std::set<int> moved;
    for (int s : selected_) {
        if (std::binary_search(sorted.begin(), sorted.end(), s)) continue;
        const int shift = static_cast<int>(std::lower_bound(sorted.begin(), sorted.end(), s) - sorted.begin());
        moved.insert(s - shift);
    }
    selected_ = moved;
    reloadData();
}

// Inserted indexes are positions in the new list, taken in ascending order, and each one at or
// below the running index pushes it up. Example: inserting {0,2} with {1} selected moves 1 to 2,
// then to 3.
void CollectionView::insertItems(const std::vector<int>& items) {
    std::vector<int> sorted(items);
    std::sort(sorted.begin(), sorted.end());
    std::set<int> moved;
    for (int s : selected_) {
        int index = s;
        for (int inserted : sorted) {
            if (inserted <= index) ++index;
        }
        moved.insert(index);
    }
    selected_ = moved;
    reloadData();
}

QWidget* CollectionView::cellForItem(int item) const {
    auto it = visible_.find(item);
    return it == visible_.end() ? nullptr : it->second.data();
}

std::vector<int> CollectionView::indexPathsForVisibleItems() const {
    std::vector<int> items;
    for (const auto& entry : visible_) items.push_back(entry.first);
    return items;
}

std::vector<int> CollectionView::indexPathsForElementsInRect(const QRectF& rect) const {
    return layout_.itemsInRect(rect, count_, viewport()->width());
}

QRectF CollectionView::frameForItem(int item) const { return layout_.frameForItem(item, viewport()->width()); }

// Out-of-range items are ignored; in single selection the set is cleared first, so every visible
// cell is refreshed, not only this one.
void CollectionView::selectItem(int item) {
    if (item < 0 || item >= count_) return;
    if (!multiple_) selected_.clear();
    selected_.insert(item);
    for (auto& [index, cell] : visible_)
        if (cell && delegate_) delegate_->setCellSelected(cell, isItemSelected(index));
}

void CollectionView::deselectItem(int item) {
    selected_.erase(item);
    if (QWidget* cell = cellForItem(item); cell && delegate_) delegate_->setCellSelected(cell, false);
}

// When the delegate's should hook refuses, neither the selection nor the did hook is touched.
void CollectionView::tapItem(int item) {
    if (!delegate_ || item < 0 || item >= count_) return;
    if (isItemSelected(item)) {
        if (!delegate_->shouldDeselectItem(*this, item)) return;
        deselectItem(item);
        delegate_->didDeselectItem(*this, item);
    } else {
        if (!delegate_->shouldSelectItem(*this, item)) return;
        selectItem(item);
        delegate_->didSelectItem(*this, item);
    }
}

QRectF CollectionView::bounds() const {
    return QRectF(0, contentOffset(), viewport()->width(), viewport()->height());
}

QSizeF CollectionView::contentSize() const {
    return QSizeF(viewport()->width(), layout_.contentHeight(count_, viewport()->width()));
}

double CollectionView::contentOffset() const { return verticalScrollBar()->value(); }

void CollectionView::setContentOffset(double y) { verticalScrollBar()->setValue(static_cast<int>(std::lround(y))); }

// Scrolls the least distance; a rectangle taller than the bounds ends up aligned to its bottom.
void CollectionView::scrollRectToVisible(const QRectF& rect) {
    const QRectF b = bounds();
    if (rect.bottom() > b.bottom()) setContentOffset(rect.bottom() - b.height());
    else if (rect.top() < b.top()) setContentOffset(rect.top());
}

void CollectionView::updateScrollRange() {
    // The range is the content height minus the viewport, never below zero and rounded up so that
    // the last partial point can be reached; a page step is one viewport.
    const double max = std::max(0.0, contentSize().height() - viewport()->height());
    verticalScrollBar()->setRange(0, static_cast<int>(std::ceil(max)));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void CollectionView::relayout() {
    updateScrollRange();
    layoutCells();
}

void CollectionView::layoutCells() {
    if (!delegate_) return;
    // itemsInRect returns indexes in ascending order, which the binary searches below rely on.
    const std::vector<int> wanted = indexPathsForElementsInRect(bounds());
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            if (it->second) {
                it->second->hide();
                spare_.push_back(it->second);
            }
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (int item : wanted) {
        QPointer<QWidget>& cell = visible_[item];
        if (!cell) {
            QWidget* reusable = nullptr;
            // Spares are QPointers, so a destroyed widget reads as null and is skipped; when the
            // pool runs out, the delegate gets null and must make a cell.
            while (!spare_.empty() && !reusable) {
                reusable = spare_.back();
                spare_.pop_back();
            }
            QWidget* made = delegate_->cellForItem(*this, item, reusable);
            // Cells are reparented into the viewport because their geometry is given in viewport
            // coordinates.
            if (made && made->parentWidget() != viewport()) made->setParent(viewport());
            cell = made;
        }
        // A delegate that returns null leaves an empty entry, which the next layout asks for
        // again.
        if (!cell) continue;
        delegate_->setCellSelected(cell, isItemSelected(item));
        // Content to viewport: example: an item at y 300 with an offset of 120 is placed at y 180.
        const QRectF frame = frameForItem(item).translated(0, -contentOffset());
        cell->setGeometry(frame.toRect());
        cell->show();
    }
}

void CollectionView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// The pixel deltas are not used; cells are placed again from the new offset instead of being
// moved.
void CollectionView::scrollContentsBy(int, int) {
    layoutCells();
    if (delegate_) delegate_->didScroll(*this);
}

bool CollectionView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The press is consumed and only recorded; selection waits for the release.
        pressAt_ = mouse->position().toPoint();
        pressed_ = true;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release less than 10 points (Manhattan distance) from the press counts as a tap, and
        // the item under it is found with a tiny rectangle in content coordinates; a release in
        // the spacing between items finds nothing.
        if (pressed_ && (mouse->position().toPoint() - pressAt_).manhattanLength() < 10) {
            const QPointF content(mouse->position().x(), mouse->position().y() + contentOffset());
            const auto items = indexPathsForElementsInRect(QRectF(content, QSizeF(0.5, 0.5)));
            if (!items.empty()) tapItem(items.front());
        }
        pressed_ = false;
        return true;
    }
    case QEvent::Wheel:
        return QAbstractScrollArea::viewportEvent(event);
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}
