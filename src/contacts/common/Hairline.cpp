/*
 * Floors a line's y and rounds its height, to at least 1.
 */
#include "contacts/common/Hairline.h"

#include <algorithm>
#include <cmath>

QRectF Hairline::snap(const QRectF& line) {
    return QRectF(line.x(), std::floor(line.y()), line.width(), std::max(1.0, std::round(line.height())));
}
