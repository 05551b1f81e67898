/*
 * A rounded, filled panel whose border is a separate transparent child widget kept above all other
 * children, so nothing covers the stroke. The overlay reads the panel's width, colour and radius
 * through pointers, so the setters only store values and ask for a repaint. event() keeps the
 * overlay sized to the panel and on top.
 */
#include "profile/common/BorderedView.h"

#include "toolkit/core/CornerRadius.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The border, drawn above the panel's children.
class BorderOverlay : public QWidget {
public:
    BorderOverlay(QWidget* parent, const QColor* color, const double* width, const double* radius)
        : QWidget(parent), color_(color), width_(width), radius_(radius)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A width of zero or less, the default, draws no border.
        if (*width_ <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(*color_, *width_));
        // The pen is centred on the path, so insetting by half the width keeps the whole stroke
        // inside the widget: a 2 px border is inset 1 px.
        const double inset = *width_ / 2;
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), *radius_, *radius_);
    }

private:
    const QColor* color_;
    const double* width_;
    const double* radius_;
};

}  // namespace

BorderedView::BorderedView(QWidget* parent) : QWidget(parent)
{
    border_ = new BorderOverlay(this, &borderColor_, &borderWidth_, &radius_);
}

void BorderedView::setFill(const QColor& color)
{
    fill_ = color;
    update();
}

void BorderedView::setBorder(double width, const QColor& color)
{
    borderWidth_ = width;
    borderColor_ = color;
    border_->update();
}

void BorderedView::setRadius(double radius)
{
    radius_ = radius;
    toolkit::setCornerRadius(this, radius);
    update();
}

void BorderedView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.fillPath(path, fill_);
}

bool BorderedView::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A child added later would stack above the overlay, so the overlay is re-fitted and raised
    // again on every child added, resize and show.
    if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded || event->type() == QEvent::Show)
        updateBorder();
    return handled;
}

void BorderedView::updateBorder()
{
    // Covers events that arrive before the constructor has stored border_.
    if (!border_) return;
    border_->setGeometry(rect());
    border_->raise();
}
