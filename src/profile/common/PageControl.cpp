/*
 * Paints page dots centred in the widget and steps one page per click. pageChanged comes only from
 * clicks, never from setCurrentPage.
 */
#include "profile/common/PageControl.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr double kDot = 7;
constexpr double kGap = 9;
}  // namespace

PageControl::PageControl(QWidget* parent) : QWidget(parent) {}

void PageControl::setNumberOfPages(int pages)
{
    pages_ = std::max(0, pages);
    update();
}

void PageControl::setCurrentPage(int page)
{
    // Keeps the page within 0 to pages − 1; with no pages it is 0.
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
    update();
}

void PageControl::setPageIndicatorTintColor(const QColor& color)
{
    tint_ = color;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor& color)
{
    currentTint_ = color;
    update();
}

void PageControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Width of the dot row: 3 pages give 3×7 + 2×9 = 39 px, so in a 100 px wide control the first
    // dot starts at x 30.5.
    const double total = pages_ * kDot + std::max(0, pages_ - 1) * kGap;
    double x = (width() - total) / 2;
    for (int i = 0; i < pages_; ++i) {
        p.setBrush(i == current_ ? currentTint_ : tint_);
        p.drawEllipse(QRectF(x, (height() - kDot) / 2, kDot, kDot));
        x += kDot + kGap;
    }
}

void PageControl::mouseReleaseEvent(QMouseEvent* event)
{
    const int next = event->position().x() < width() / 2.0 ? current_ - 1 : current_ + 1;
    // A click that would go past the first or last page does nothing and emits nothing.
    if (next < 0 || next >= pages_) return;
    setCurrentPage(next);
    emit pageChanged(next);
}
