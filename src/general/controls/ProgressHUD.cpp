/*
 * Shows a dark, rounded progress box with a spinner and two texts, centred over the whole widget
 * it is made on. The static helpers find or hide the overlays that are direct children of a view.
 * show() records when it appeared, and hide() waits until minShowTime has passed before
 * finishHiding() stops the spinner, hides the widget and, by default, deletes it. An event filter
 * on the parent keeps the overlay as large as the parent. layoutBox() recomputes the box and the
 * child positions each time a text or the size changes.
 */
#include "general/controls/ProgressHUD.h"

#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/drawing/ActivityIndicatorView.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

ProgressHUD* ProgressHUD::showHUDAddedTo(QWidget* view, bool animated) {
    auto* hud = new ProgressHUD(view);
    hud->show(animated);
    return hud;
}

ProgressHUD* ProgressHUD::HUDForView(QWidget* view) {
    if (!view) return nullptr;
    // Only direct children are searched, so an overlay added to a nested widget is not found here.
    const auto huds = view->findChildren<ProgressHUD*>(QString(), Qt::FindDirectChildrenOnly);
    // Walks from the last child found, so the most recently added overlay that is not already on
    // its way out wins.
    for (auto it = huds.rbegin(); it != huds.rend(); ++it)
        if (!(*it)->hiding_) return *it;
    return nullptr;
}

bool ProgressHUD::hideAllHUDsForView(QWidget* view, bool animated) {
    if (!view) return false;
    const auto huds = view->findChildren<ProgressHUD*>(QString(), Qt::FindDirectChildrenOnly);
    // Each overlay keeps its own minimum show time, so some may vanish now and others later.
    for (ProgressHUD* hud : huds) hud->hide(animated);
    return !huds.isEmpty();
}

ProgressHUD::ProgressHUD(QWidget* view)
    : QWidget(view),
      spinner_(new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::WhiteLarge, this)),
      label_(new QLabel(this)),
      details_(new QLabel(this)) {
    setObjectName("progressHUD");
    // Calls the base hide() explicitly because hide(bool) hides that name here; the overlay starts
    // invisible until show().
    QWidget::hide();
    label_->setObjectName("progressHUDLabel");
    details_->setObjectName("progressHUDDetails");
    for (QLabel* l : {label_, details_}) {
        l->setAlignment(Qt::AlignCenter);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
    }
    label_->setFont(toolkit::Fonts::boldSystemFont(16));
    details_->setFont(toolkit::Fonts::boldSystemFont(12));
    if (view) {
        setGeometry(view->rect());
        // Lets eventFilter() follow the parent's resizes.
        view->installEventFilter(this);
    }
}

void ProgressHUD::setLabelText(const QString& text) {
    label_->setText(text);
    layoutBox();
}

void ProgressHUD::setDetailsLabelText(const QString& text) {
    details_->setText(text);
    layoutBox();
}

QString ProgressHUD::labelText() const { return label_->text(); }
QString ProgressHUD::detailsLabelText() const { return details_->text(); }

void ProgressHUD::show(bool) {
    hiding_ = false;
    // A hide still waiting on the minimum show time is cancelled, so showing again within that
    // wait keeps the overlay up.
    toolkit::DelayedCalls::cancel(this, "hide");
    shownAt_ = toolkit::DelayedCalls::now();
    if (parentWidget()) setGeometry(parentWidget()->rect());
    layoutBox();
    QWidget::show();
    raise();
    spinner_->startAnimating();
}

void ProgressHUD::hide(bool) {
    if (hiding_) return;
    hiding_ = true;
    // Example: minShowTime_ 0.5, shown at 10.0, hide at 10.2 gives left 0.3, so finishHiding()
    // runs 0.3 s later; at 10.6 it runs at once.
    const double left = minShowTime_ - (toolkit::DelayedCalls::now() - shownAt_);
    if (left > 0) toolkit::DelayedCalls::after(this, left, [this] { finishHiding(); }, "hide");
    else finishHiding();
}

void ProgressHUD::finishHiding() {
    spinner_->stopAnimating();
    QWidget::hide();
    // deleteLater() rather than delete, since this can run inside a delayed call or an event on
    // this object.
    if (removeOnHide_) deleteLater();
}

bool ProgressHUD::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // Returning false lets the parent still handle its own resize.
    return false;
}

void ProgressHUD::resizeEvent(QResizeEvent*) { layoutBox(); }

void ProgressHUD::layoutBox() {
    const double margin = 20;
    const QSize spinner = spinner_->sizeHint();
    // Empty texts count as a zero size, so they add neither height nor a 4-pixel gap.
    const QSize label = label_->text().isEmpty() ? QSize() : label_->sizeHint();
    const QSize details = details_->text().isEmpty() ? QSize() : details_->sizeHint();
    double w = std::max({double(spinner.width()), double(label.width()), double(details.width())}) + 2 * margin;
    double h = spinner.height() + label.height() + details.height() + 2 * margin +
               (label.isEmpty() ? 0 : 4) + (details.isEmpty() ? 0 : 4);
    w = std::max(w, minSize_.width());
    h = std::max(h, minSize_.height());
    box_ = QRectF((width() - w) / 2, (height() - h) / 2, w, h);
    // With that example, y starts 18 below the box top, at (101 - (37 + 20 + 0 + 8)) / 2.
    double y = box_.top() + (h - (spinner.height() + label.height() + details.height() + 8)) / 2;
    spinner_->setGeometry(int(box_.center().x() - spinner.width() / 2.0), int(y), spinner.width(), spinner.height());
    y += spinner.height() + 4;
    label_->setGeometry(int(box_.left()), int(y), int(w), label.height());
    y += label.height() + 4;
    details_->setGeometry(int(box_.left()), int(y), int(w), details.height());
    update();
}

void ProgressHUD::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box_, 10, 10);
    // The alpha of 204 out of 255 makes the box about 80% opaque.
    painter.fillPath(path, QColor(0, 0, 0, 204));
}
