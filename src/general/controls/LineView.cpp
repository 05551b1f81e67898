/*
 * Draws a striped dotted rule. `layOutDashes` computes one stripe's dash rectangles whenever the
 * size or the colours change. `paintEvent` repaints that row once per colour, shifted down by the
 * stripe height.
 */
#include "general/controls/LineView.h"

#include "general/categories/UIColorUtility.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/GuiThread.h"

#include <QPainter>

#include <cmath>

LineView* LineView::initDottedWithFrame(const QRectF& frame, QWidget* parent)
{
    TK_REQUIRE_GUI_THREAD();
    auto* line = new LineView(parent);
    // Both colours are given at full alpha.
    line->arrayColor_ = {UIColorUtility::colorWithHex(0xD3DADA, 1), UIColorUtility::colorWithHex(0xBFC8C8, 1)};
    toolkit::setFrame(line, frame);
    line->layOutDashes();
    return line;
}

LineView::LineView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void LineView::setArrayColor(const QList<QColor>& colors)
{
    arrayColor_ = colors;
    layOutDashes();
    update();
}

void LineView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutDashes();
    update();
}

void LineView::layOutDashes()
{
    const QRectF bounds = toolkit::frame(this);
    dashes_.clear();
    // Each colour gets an equal share of the height: 2 points with two colours gives 1 point each.
    // An empty list gives 0 and paints nothing.
    stripe_ = arrayColor_.isEmpty() ? 0 : bounds.height() / arrayColor_.size();
    // The width is cut to whole 7-point periods: 30 points gives 4 × 7 = 28, with dashes at x 0,
    // 7, 14 and 21.
    const double length = std::floor(bounds.width() / (kDash + kGap)) * (kDash + kGap);
    for (double x = 0; x < length; x += kDash + kGap) dashes_.append(QRectF(x, 0, kDash, stripe_));
}

void LineView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < arrayColor_.size(); ++i)
        for (const QRectF& dash : dashes_) painter.fillRect(dash.translated(0, i * stripe_), arrayColor_[i]);
}
