/*
 * Shows a short notice box over a host widget. showTipsInView creates the box as the host's child
 * and centres it horizontally, with its centre 64 points above the host's vertical centre. It then
 * calls showTips, which sets the text and schedules dismiss after kShowTime. The constructor
 * places an icon at the top and a wrapping label beneath it, and paintEvent draws the rounded
 * translucent background. Mouse events pass through the box to the widgets below.
 */
#include "media/pickers/tips/ZarvoTipsView.h"

#include "general/categories/UIImageBrom.h"

#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

ZarvoTipsView* ZarvoTipsView::showTipsInView(const QString& text, QWidget* view) {
    auto* box = new ZarvoTipsView(view);
    // Example: a 400x800 host gives x = 200 - 120 = 80 and y = 400 - 64 - 55 = 281.
    toolkit::setFrame(box, view->width() / 2.0 - kWidth / 2, view->height() / 2.0 - 64 - kHeight / 2, kWidth,
                      kHeight);
    box->showTips(text);
    box->raise();
    box->show();
    return box;
}

ZarvoTipsView::ZarvoTipsView(QWidget* parent) : QWidget(parent) {
    setObjectName("ZarvoTipsView");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(static_cast<int>(kWidth), static_cast<int>(kHeight));
    const QImage icon = UIImageBrom::imageWithName("tips_failed@2x.png");
    // Dividing by the device pixel ratio turns the bitmap's pixels into layout points, so a
    // 60-pixel icon at ratio 2 takes 30 points.
    const QSizeF iconSize = QSizeF(icon.size()) / icon.devicePixelRatio();
    iconImageView_ = new toolkit::ImageView(icon, this);
    toolkit::setFrame(iconImageView_, (kWidth - iconSize.width()) / 2, 10, iconSize.width(), iconSize.height());
    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName("titleLabel");
    titleLabel_->setStyleSheet("color: white; background: transparent;");
    titleLabel_->setFont(toolkit::Fonts::systemFont(16));
    titleLabel_->setWordWrap(true);
    titleLabel_->setAlignment(Qt::AlignCenter);
    // The label runs from 5 points under the icon down to 10 points above the box's bottom edge.
    const double top = 10 + iconSize.height() + 5;
    toolkit::setFrame(titleLabel_, 10, top, kWidth - 20, kHeight - top - 10);
}

void ZarvoTipsView::showTips(const QString& text) {
    titleLabel_->setText(text);
    // Each call schedules its own dismiss, timed from when the text is set.
    toolkit::DelayedCalls::after(this, kShowTime, [this] { dismiss(); });
}

void ZarvoTipsView::dismiss() {
    hide();
    // Detaching the box takes it out of the host's children at once, so the host stops listing and
    // painting it while the deletion waits for the event loop.
    setParent(nullptr);
    deleteLater();
}

QString ZarvoTipsView::text() const { return titleLabel_->text(); }

void ZarvoTipsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    // An opacity of 0.85 gives alpha 216, because 216.75 is truncated.
    painter.fillPath(path, QColor(0, 0, 0, static_cast<int>(0.85 * 255)));
}
