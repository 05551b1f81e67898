#pragma once
#include "media/pickers/grid/FlowLayout.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <functional>
#include <map>
#include <set>
#include <vector>

// A scrolling grid of equal items that keeps widgets only for the items it
// shows (cells scrolled away are reused). Taps select and deselect items,
// asking the delegate first; selection is kept by index.
class CollectionView : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Delegate {
        virtual ~Delegate() = default;
        virtual int numberOfItems(CollectionView& view) = 0;
        // Fills `cell` (a spare one, or null: make one) for the item.
        virtual QWidget* cellForItem(CollectionView& view, int item, QWidget* reusable) = 0;
        virtual bool shouldSelectItem(CollectionView&, int) { return true; }
        virtual void didSelectItem(CollectionView&, int) {}
        virtual bool shouldDeselectItem(CollectionView&, int) { return true; }
        virtual void didDeselectItem(CollectionView&, int) {}
        virtual void didScroll(CollectionView&) {}
        // The cell shows the item's selection.
        virtual void setCellSelected(QWidget*, bool) {}
    };

    explicit CollectionView(QWidget* parent = nullptr);

    void setDelegate(Delegate* delegate) { delegate_ = delegate; }
    void setCollectionViewLayout(const FlowLayout& layout);
    const FlowLayout& collectionViewLayout() const { return layout_; }
    void setAllowsMultipleSelection(bool allows) { multiple_ = allows; }
    bool allowsMultipleSelection() const { return multiple_; }

    void reloadData();
    void reloadItems(const std::vector<int>& items);
    // The delegate counts the change already; selection indexes follow.
    void deleteItems(const std::vector<int>& items);
    void insertItems(const std::vector<int>& items);

    int numberOfItems() const { return count_; }
    QWidget* cellForItem(int item) const;
    std::vector<int> indexPathsForVisibleItems() const;
    // The items whose frames meet a rectangle in content coordinates.
    std::vector<int> indexPathsForElementsInRect(const QRectF& rect) const;
    QRectF frameForItem(int item) const;

    void selectItem(int item);
    void deselectItem(int item);
    bool isItemSelected(int item) const { return selected_.count(item) != 0; }
    std::vector<int> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
    // Acts as a tap on the item.
    void tapItem(int item);

    QRectF bounds() const;  // the visible region in content coordinates
    QSizeF contentSize() const;
    void setContentOffset(double y);
    double contentOffset() const;
    void scrollRectToVisible(const QRectF& rect);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void relayout();
    void layoutCells();
    void updateScrollRange();

    Delegate* delegate_ = nullptr;
    FlowLayout layout_;
    int count_ = 0;
    bool multiple_ = true;
    std::set<int> selected_;
    std::map<int, QPointer<QWidget>> visible_;
    std::vector<QPointer<QWidget>> spare_;
    QPoint pressAt_;
    bool pressed_ = false;
};
