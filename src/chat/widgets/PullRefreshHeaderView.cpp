/*
 * A hidden header that ignores clicks, watches the table's viewport and reports one pull per load.
 * The event filter turns an upward wheel turn, or a long enough downward drag, at the top of the
 * content into triggerRefresh. triggerRefresh shows the spinner and calls the hook. finishLoading
 * hides the header again and lets the next pull through. The filter never consumes an event, so
 * the table scrolls as usual.
 */
#include "chat/widgets/PullRefreshHeaderView.h"

#include "general/categories/UIColorUtility.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/lists/TableView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {
// How far a drag at the top must pull before it counts.
constexpr double kPullDistance = 60;
}  // namespace

PullRefreshHeaderView::PullRefreshHeaderView(toolkit::TableView* table, QWidget* parent)
    : QWidget(parent), table_(table) {
    setObjectName("refreshHeaderView");
    // Mouse events reach the table underneath even while the header is shown.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner_ = new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::Gray, this);
    label_ = new QLabel(QString::fromUtf8("正在加载..."), this);
    label_->setFont(toolkit::Fonts::systemFont(12));
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, UIColorUtility::zarvoTextLightColor());
    label_->setPalette(p);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hide();
    if (table) table->viewport()->installEventFilter(this);
}

void PullRefreshHeaderView::triggerRefresh() {
    // Pulls made while loading are dropped, so the hook runs once per load.
    if (loading_) return;
    loading_ = true;
    show();
    raise();
    spinner_->startAnimating();
    if (onRefresh_) onRefresh_();
}

void PullRefreshHeaderView::finishLoading() {
    loading_ = false;
    spinner_->stopAnimating();
    hide();
}

bool PullRefreshHeaderView::eventFilter(QObject* watched, QEvent* event) {
    if (!table_ || watched != table_->viewport()) return false;
    // An offset of 0 or less means the content is at its top.
    const bool atTop = table_->contentOffset().y() <= 0;
    switch (event->type()) {
    case QEvent::Wheel:
        if (atTop && static_cast<QWheelEvent*>(event)->angleDelta().y() > 0) triggerRefresh();
        break;
    case QEvent::MouseButtonPress:
        // Only a press made at the top can start a pull; -1 marks that none is tracked.
        dragStartY_ = atTop ? static_cast<QMouseEvent*>(event)->position().y() : -1;
        break;
    case QEvent::MouseMove:
        // A press at y 100 triggers once the pointer passes y 160; resetting dragStartY_ stops the
        // same drag from reporting again.
        if (dragStartY_ >= 0 && static_cast<QMouseEvent*>(event)->position().y() - dragStartY_ > kPullDistance) {
            dragStartY_ = -1;
            triggerRefresh();
        }
        break;
    case QEvent::MouseButtonRelease:
        dragStartY_ = -1;
        break;
    default:
        break;
    }
    return false;
}

void PullRefreshHeaderView::resizeEvent(QResizeEvent*) {
    const int side = 20;
    const int labelWidth = label_->sizeHint().width();
    // Centres the spinner and label as one group with a 6-point gap. With width 300 and a label 80
    // wide, x = (300 - 20 - 6 - 80) / 2 = 97.
    const int x = (width() - side - 6 - labelWidth) / 2;
    spinner_->setGeometry(x, (height() - side) / 2, side, side);
    label_->setGeometry(x + side + 6, 0, labelWidth, height());
}
