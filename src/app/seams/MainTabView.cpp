/*
 * Base tab view that turns real visibility changes into tabDidShow and tabDidHide calls.
 * EmptyTabView is a tab holding one centred "nothing yet" label, in the light text colour, that
 * fills the tab.
 */
#include "app/seams/MainTabView.h"

#include "app/seams/PlaceholderScreen.h"
#include "general/categories/UIColorUtility.h"
#include "toolkit/core/Fonts.h"

#include <QLabel>

MainTabView::MainTabView(QWidget* parent) : QWidget(parent) {}

void MainTabView::setVisible(bool visible) {
    // Visibility is read before the change, so repeating the current value fires neither hook. For
    // example, show() on a tab that is not hidden gives was == visible and returns early.
    const bool was = !isHidden();
    QWidget::setVisible(visible);
    if (visible == was) return;
    if (visible) tabDidShow();
    else tabDidHide();
}

EmptyTabView::EmptyTabView(QWidget* parent) : MainTabView(parent), empty_(new QLabel(this)) {
    empty_->setObjectName("nothingYetLabel");
    empty_->setText(QString::fromUtf8(PlaceholderScreen::kNothingYet));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setFont(toolkit::Fonts::systemFont(15));
    QPalette p = empty_->palette();
    p.setColor(QPalette::WindowText, UIColorUtility::zarvoTextLightColor());
    empty_->setPalette(p);
}

void EmptyTabView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    empty_->setGeometry(0, 0, width(), height());
}
