/*
 * Draws a centred row of fixed-size dots and turns a click into a one-page step toward the side of
 * the current dot it falls on. The current page is kept within 0 to pages minus one, or 0 when
 * there are no pages.
 */
#include "input/widgets/PageControl.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr double kDot = 7;
constexpr double kDotGap = 9;
}

PageControl::PageControl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void PageControl::setNumberOfPages(int pages)
{
    pages_ = std::max(0, pages);
    // Shrinking the count pulls the current page back; current 4 with 3 pages becomes 2.
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
    update();
}

void PageControl::setCurrentPage(int page)
{
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
    update();
}

void PageControl::setPageIndicatorTintColor(const QColor& color)
{
    dot_ = color;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor& color)
{
    currentDot_ = color;
    update();
}

void PageControl::paintEvent(QPaintEvent*)
{
    if (pages_ <= 1) return;  // one page shows no dots
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // For example, 3 pages span 3×7 + 2×9 = 39 px, centred in the widget's width.
    const double total = pages_ * kDot + (pages_ - 1) * kDotGap;
    double x = (width() - total) / 2;
    const double y = (height() - kDot) / 2;
    for (int i = 0; i < pages_; ++i) {
        painter.setBrush(i == current_ ? currentDot_ : dot_);
        painter.drawEllipse(QRectF(x, y, kDot, kDot));
        x += kDot + kDotGap;
    }
}

void PageControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (pages_ <= 1) return;
    const double total = pages_ * kDot + (pages_ - 1) * kDotGap;
    // The centre of the current dot. A click exactly on it counts as right of it.
    const double currentX = (width() - total) / 2 + current_ * (kDot + kDotGap) + kDot / 2;
    const int next = event->position().x() < currentX ? current_ - 1 : current_ + 1;
    // A click beyond the first or last page does nothing; only clicks emit valueChanged, never
    // setCurrentPage.
    if (next < 0 || next >= pages_) return;
    current_ = next;
    update();
    emit valueChanged(current_);
}
