/*
 * Lays out a grid of equal items for a given width: the column count, the frame of each index, the
 * total height and the indexes meeting a rectangle. The leftover width is spread between columns
 * so that the first sits at the left edge and the last at the right, and rows follow at a fixed
 * pitch.
 */
#include "media/pickers/grid/FlowLayout.h"

#include <algorithm>
#include <cmath>

int FlowLayout::columnsForWidth(double width) const {
    const double w = itemSize.width();
    if (w <= 0) return 1;
    // Counts spacing only between columns, not after the last, which the added spacing in the
    // numerator allows for; the epsilon keeps an exact fit from rounding down. Example: width 375,
    // item 90 and spacing 5 give floor(380 / 95) = 4.
    return std::max(1, static_cast<int>(std::floor((width + minimumInteritemSpacing + 1e-9) / (w + minimumInteritemSpacing))));
}

QRectF FlowLayout::frameForItem(int index, double width) const {
    const int columns = columnsForWidth(width);
    const int row = index / columns;
    const int column = index % columns;
    // Example: width 375 with four 90-point items leaves 15, so the spacing between columns is 5
    // and the last column ends at 375.
    const double spare = columns > 1 ? (width - columns * itemSize.width()) / (columns - 1) : 0;
    const double x = column * (itemSize.width() + spare);
    const double y = row * (itemSize.height() + minimumLineSpacing);
    return QRectF(QPointF(x, y), itemSize);
}

double FlowLayout::contentHeight(int count, double width) const {
    if (count <= 0) return 0;
    const int columns = columnsForWidth(width);
    const int rows = (count + columns - 1) / columns;
    // No line spacing follows the last row.
    return rows * itemSize.height() + (rows - 1) * minimumLineSpacing;
}

std::vector<int> FlowLayout::itemsInRect(const QRectF& rect, int count, double width) const {
    std::vector<int> items;
    if (count <= 0 || rect.height() <= 0) return items;
    const int columns = columnsForWidth(width);
    const double rowPitch = itemSize.height() + minimumLineSpacing;
    // Only rows from the top of the rectangle to its bottom are scanned, and each frame is still
    // tested, since the rectangle may fall in the spacing; the scan stops at count.
    const int firstRow = std::max(0, static_cast<int>(std::floor(rect.top() / rowPitch)));
    const int lastRow = static_cast<int>(std::floor(rect.bottom() / rowPitch));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int index = row * columns + column;
            if (index >= count) return items;
            if (frameForItem(index, width).intersects(rect)) items.push_back(index);
        }
    }
    return items;
}

// Square items over at least two columns, with their side floored to a whole number; the line
// spacing takes what is left, so the rows use the same gap as the columns. Example: side 375, 4
// columns and spacing 5 give items of 90 and a line spacing of (375 - 360) / 3 = 5.
FlowLayout FlowLayout::forSide(double side, int columns, double spacing) {
    FlowLayout layout;
    columns = std::max(columns, 2);
    const int available = static_cast<int>(side - (columns - 1) * spacing);
    const int item = available / columns;
    layout.itemSize = QSizeF(item, item);
    layout.minimumInteritemSpacing = spacing;
    layout.minimumLineSpacing = (side - item * columns) / (columns - 1);
    return layout;
}
