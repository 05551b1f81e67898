/*
 * Scrolls one content widget horizontally by moving its frame to the negative offset, optionally
 * snapping to whole pages. Drags reach the view either directly or through an event filter on the
 * content and each of its descendant widgets. A filtered press stays with the child until the
 * pointer goes more than kTakeOverDistance sideways, and more sideways than up or down. The view
 * then sends the child UngrabMouse and follows the pointer. The release of a drag the view owns
 * calls settle, which animates to a page when paging_ is on.
 */
#include "input/widgets/PagingScrollView.h"

#include "toolkit/core/Animator.h"
#include "toolkit/core/Frame.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// How far a press on a child goes sideways before the view takes it.
constexpr double kTakeOverDistance = 10;

}  // namespace

PagingScrollView::PagingScrollView(QWidget* parent) : QWidget(parent), content_(new QWidget(this))
{
    content_->setObjectName("contentView");
    watch(content_);
}

void PagingScrollView::watch(QObject* object)
{
    // Non-widget objects are skipped; the ChildAdded case in the filter keeps widgets added later
    // watched as well.
    if (!object->isWidgetType()) return;
    object->installEventFilter(this);
    for (QObject* child : object->children()) watch(child);
}

void PagingScrollView::beginDrag(const QPointF& globalPosition)
{
    dragging_ = true;
    moved_ = false;
    pressAt_ = globalPosition;
    pressOffset_ = offset_;
}

void PagingScrollView::dragTo(const QPointF& globalPosition)
{
    const QPointF delta = globalPosition - pressAt_;
    // moved_ turns true once the pointer has gone more than 3 px sideways.
    if (std::abs(delta.x()) > 3) moved_ = true;
    // Only x follows the pointer; y keeps the value it had at the press.
    applyOffset(clamped(QPointF(pressOffset_.x() - delta.x(), pressOffset_.y())));
}

bool PagingScrollView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent*>(event)->child());
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        // The child has the press until the pointer goes sideways; a page
        // still settling keeps moving under a tap.
        beginDrag(mouse->globalPosition());
        // The child owns this press for now.
        childDrag_ = false;
        return false;
    }
    case QEvent::MouseMove: {
        if (!dragging_) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!childDrag_) {
            const QPointF delta = mouse->globalPosition() - pressAt_;
            // A move of (12, 5) takes over; (12, 15) or (8, 0) stays with the child.
            if (std::abs(delta.x()) <= kTakeOverDistance || std::abs(delta.x()) <= std::abs(delta.y())) return false;
            childDrag_ = true;
            QEvent cancel(QEvent::UngrabMouse);
            QCoreApplication::sendEvent(watched, &cancel);
            // A running page animation is stopped so it does not fight the drag.
            toolkit::Animator::cancelAll(this);
            // The content follows from here on, as it stands now.
            pressAt_ = mouse->globalPosition();
            pressOffset_ = offset_;
        }
        dragTo(mouse->globalPosition());
        // Once the view has taken over, moves are consumed and no longer reach the child.
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!dragging_ || !childDrag_) {
            // A press the child kept ends with its click.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) dragging_ = false;
            return false;
        }
        dragging_ = false;
        childDrag_ = false;
        settle();
        return true;
    default:
        return false;
    }
}

void PagingScrollView::setContentSize(const QSizeF& size)
{
    contentSize_ = size;
    applyOffset(clamped(offset_));
}

QPointF PagingScrollView::clamped(const QPointF& offset) const
{
    // Offsets stay between 0 and the content size minus the view size, so content smaller than the
    // view cannot scroll.
    const double maxX = std::max(0.0, contentSize_.width() - width());
    const double maxY = std::max(0.0, contentSize_.height() - height());
    return QPointF(std::clamp(offset.x(), 0.0, maxX), std::clamp(offset.y(), 0.0, maxY));
}

void PagingScrollView::applyOffset(const QPointF& offset)
{
    offset_ = offset;
    // The frame is at least the view's size, so the content always covers the view.
    toolkit::setFrame(content_, -offset.x(), -offset.y(), std::max<double>(contentSize_.width(), width()),
                      std::max<double>(contentSize_.height(), height()));
    emit didScroll(offset_);
}

void PagingScrollView::setContentOffset(const QPointF& offset, bool animated)
{
    toolkit::Animator::cancelAll(this);
    const QPointF target = clamped(offset);
    if (!animated) {
        applyOffset(target);
        return;
    }
    const QPointF from = offset_;
    toolkit::Animator::animate(this, 0.3, toolkit::Animator::Curve::EaseOut,
                               [this, from, target](double t) { applyOffset(from + (target - from) * t); });
}

int PagingScrollView::currentPage() const
{
    // Rounds to the nearest page: offset 450 in a width of 300 gives 1.5, which becomes page 2.
    return width() > 0 ? int(std::lround(offset_.x() / width())) : 0;
}

void PagingScrollView::removeContent()
{
    for (QObject* child : content_->children()) {
        if (child->isWidgetType()) delete child;
    }
}

void PagingScrollView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Re-clamps after a resize so the offset fits the new width and the content frame follows it.
    applyOffset(clamped(offset_));
}

void PagingScrollView::mousePressEvent(QMouseEvent* event)
{
    // A press on the view itself stops an animation at once.
    toolkit::Animator::cancelAll(this);
    beginDrag(event->globalPosition());
}

void PagingScrollView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) return;
    dragTo(event->globalPosition());
}

void PagingScrollView::mouseReleaseEvent(QMouseEvent*)
{
    if (!dragging_) return;
    dragging_ = false;
    settle();
}

void PagingScrollView::settle()
{
    // Without paging or with a zero width the content stays where the drag left it.
    if (!paging_ || width() <= 0) return;
    // Example with width 300 and a press at offset 300 (page 1). Releasing at 380 gives 1.27,
    // above 1.2, so ceil goes to page 2. Releasing at 340 gives 1.13, so the page rounds back to
    // 1.
    double page = offset_.x() / width();
    // A drag of a fifth of a page turns it.
    const double start = pressOffset_.x() / width();
    if (page > start + 0.2) page = std::ceil(page);
    else if (page < start - 0.2) page = std::floor(page);
    else page = std::round(start);
    setContentOffset(QPointF(page * width(), offset_.y()), true);
}

void PagingScrollView::wheelEvent(QWheelEvent* event)
{
    const QPoint step = event->angleDelta();
    // The larger axis wins, and a negative delta moves to the next page.
    const int delta = std::abs(step.x()) > std::abs(step.y()) ? step.x() : step.y();
    if (delta == 0) return;
    if (paging_) {
        const int page = currentPage() + (delta < 0 ? 1 : -1);
        // setContentOffset clamps the target, so a step past either end stays at the edge.
        setContentOffset(QPointF(page * width(), offset_.y()), true);
    } else {
        // Without paging the view moves by half the angle delta, unanimated: a 120-unit notch
        // moves 60 px.
        setContentOffset(QPointF(offset_.x() - delta / 2.0, offset_.y()));
    }
    event->accept();
}
