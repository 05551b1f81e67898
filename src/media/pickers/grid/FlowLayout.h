#pragma once
#include <QRectF>
#include <QSizeF>

#include <vector>

// A grid of equal square items in rows: items placed left to right with the
// row's spare width shared between them, rows a line spacing apart.
struct FlowLayout {
    QSizeF itemSize{78, 78};
    double minimumInteritemSpacing = 2;
    double minimumLineSpacing = 2;

    int columnsForWidth(double width) const;
    // The frame of item `index` in a grid `width` wide.
    QRectF frameForItem(int index, double width) const;
    double contentHeight(int count, double width) const;
    // The items whose frames meet `rect` (content coordinates), ascending.
    std::vector<int> itemsInRect(const QRectF& rect, int count, double width) const;

    // The picker grid's layout: `columns` items across `side` points with
    // `spacing` between them (columns must be at least 2).
    static FlowLayout forSide(double side, int columns, double spacing);
};
