/*
 * Shows one NavigationItem at a time. showItem connects to the item's changed signal, and each
 * change runs rebuild. Rebuild discards the previous widgets, makes a BarTitleButton for each
 * plain bar item or adopts its custom view, decides whether the back button and the title label
 * show, and then layoutItems places everything. Buttons the bar makes carry the "zarvoBarButton"
 * property, so clearWidgets deletes them, while custom views and the title view are unparented and
 * handed back. Layout runs again on each resize. Painting draws the background image or the tint,
 * plus a hairline along the bottom.
 */
#include "toolkit/screens/NavigationBar.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/BarTitleButton.h"
#include "toolkit/screens/NavigationItem.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace toolkit {

namespace {
// kMargin is the gap between the bar's edges and the outermost widgets; kSpacing is the gap
// between neighbouring widgets.
constexpr int kMargin = 8;
constexpr int kSpacing = 6;
}  // namespace

NavigationBar::NavigationBar(QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(this)),
      backButton_(new BarTitleButton(this)),
      barTint_(rgba(0xF7F7F7)),
      tint_(rgba(0x007AFF)),
      titleColor_(Qt::black) {
    title_->setObjectName("navigationTitle");
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(Fonts::boldSystemFont(17));
    backButton_->setObjectName("backButton");
    backButton_->setText(QStringLiteral("‹ 返回"));
    // Bar buttons are tapped, never focused (BarTitleButton): the focus
    // leaving a screen's field must not land on one and draw a focus frame.
    backButton_->setFont(Fonts::systemFont(16));
    // Only rebuild makes it visible, when the item has no left items and a back action exists.
    backButton_->hide();
    connect(backButton_, &QToolButton::clicked, this, [this] {
        // back_ is read at click time, so the action given by the latest showItem runs.
        if (back_) back_();
    });
    // Applies the starting colours to the palettes the same way the later setters do.
    setTintColor(tint_);
    setTitleColor(titleColor_);
}

void NavigationBar::showItem(NavigationItem* item, std::function<void()> back) {
    if (item_ != item) {
        // Only the old item's connections to this bar are dropped, so a later change to that item
        // no longer rebuilds the bar.
        if (item_) disconnect(item_, nullptr, this, nullptr);
        item_ = item;
        if (item) connect(item, &NavigationItem::changed, this, &NavigationBar::rebuild);
    }
    // This is assigned even when the item is unchanged, so the same item can gain or lose the back
    // action as the stack below it changes.
    back_ = std::move(back);
    rebuild();
}

QString NavigationBar::title() const {
    return fullTitle_;
}

bool NavigationBar::isBackButtonShown() const {
    return !backButton_->isHidden();
}

void NavigationBar::setBarTintColor(const QColor& color) {
    barTint_ = color;
    update();
}

void NavigationBar::setTintColor(const QColor& color) {
    tint_ = color;
    // Only the back button's palette is set here. Item buttons take tint_ when widgetFor creates
    // them, and the rebuild below recreates them in the new colour.
    QPalette p = backButton_->palette();
    p.setColor(QPalette::ButtonText, color);
    backButton_->setPalette(p);
    rebuild();
}

void NavigationBar::setTitleColor(const QColor& color) {
    titleColor_ = color;
    QPalette p = title_->palette();
    p.setColor(QPalette::WindowText, color);
    title_->setPalette(p);
}

void NavigationBar::setBackgroundImage(const QImage& image) {
    background_ = image;
    update();
}

void NavigationBar::clearWidgets() {
    auto detach = [this](QList<QPointer<QWidget>>& list) {
        for (auto& w : list) {
            if (!w) continue;
            if (w->property("zarvoBarButton").toBool()) {
                w->hide();
                // deleteLater is used because the button may be the sender whose clicked signal
                // led to this rebuild.
                w->deleteLater();
            } else {
                // A custom view belongs to its item: hand it back hidden.
                w->hide();
                // Unparenting takes the view off the bar without deleting it. The item still
                // tracks it, and a later rebuild can re-parent it.
                w->setParent(nullptr);
            }
        }
        list.clear();
    };
    detach(left_);
    detach(right_);
    // The title label belongs to the bar and is kept; only an adopted title view is handed back.
    if (titleView_ && titleView_ != title_) {
        titleView_->hide();
        titleView_->setParent(nullptr);
    }
    titleView_ = nullptr;
}

QWidget* NavigationBar::widgetFor(BarButtonItem* item) {
    if (item->customView()) {
        QWidget* v = item->customView();
        v->setParent(this);
        v->show();
        return v;
    }
    auto* b = new BarTitleButton(this);
    b->setProperty("zarvoBarButton", true);
    b->setObjectName(item->objectName());
    b->setFont(Fonts::systemFont(16));
    if (!item->image().isNull()) {
        QPixmap pm = QPixmap::fromImage(item->image());
        b->setIcon(QIcon(pm));
        // deviceIndependentSize divides the pixel size by the image's device pixel ratio, so a
        // 48x48 image with ratio 2 shows at 24x24.
        b->setIconSize((pm.deviceIndependentSize()).toSize());
        // With an image, the title serves only as the tooltip.
        b->setToolTip(item->title());
    } else {
        b->setText(item->title());
    }
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, tint_);
    b->setPalette(p);
    b->setEnabled(item->isEnabled());
    // The click goes through a QPointer, so a click after the item is deleted does nothing.
    QPointer<BarButtonItem> guard(item);
    connect(b, &QToolButton::clicked, this, [guard] {
        if (guard) guard->trigger();
    });
    b->show();
    return b;
}

void NavigationBar::rebuild() {
    clearWidgets();
    if (!item_) {
        fullTitle_.clear();
        title_->clear();
        backButton_->hide();
        return;
    }
    for (auto* i : item_->leftBarButtonItems()) left_.push_back(widgetFor(i));
    for (auto* i : item_->rightBarButtonItems()) right_.push_back(widgetFor(i));
    // The back button shows only if there are no left items, a back action exists, and the item
    // does not hide it.
    backButton_->setVisible(left_.isEmpty() && back_ && !item_->hidesBackButton());
    if (item_->titleView()) {
        titleView_ = item_->titleView();
        titleView_->setParent(this);
        titleView_->show();
        title_->hide();
    } else {
        // fullTitle_ keeps the whole title; layoutItems gives the label its shortened form.
        fullTitle_ = item_->title();
        title_->setAccessibleName(fullTitle_);
        title_->show();
    }
    layoutItems();
}

void NavigationBar::layoutItems() {
    const int h = height();
    int x = kMargin;
    if (!backButton_->isHidden()) {
        backButton_->adjustSize();
        backButton_->setGeometry(x, 0, backButton_->sizeHint().width(), h);
        x += backButton_->width() + kSpacing;
    }
    for (auto& w : left_) {
        if (!w) continue;
        // A button the bar made takes its size hint, while a custom view keeps the size its owner
        // gave it.
        const QSize s = w->property("zarvoBarButton").toBool() ? w->sizeHint() : w->size();
        w->setGeometry(x, (h - s.height()) / 2, s.width(), s.height());
        x += s.width() + kSpacing;
    }
    int r = width() - kMargin;
    for (auto& w : right_) {
        if (!w) continue;
        const QSize s = w->property("zarvoBarButton").toBool() ? w->sizeHint() : w->size();
        // Right items are placed from the right edge inwards, so the first item in the list ends
        // up outermost.
        r -= s.width();
        w->setGeometry(r, (h - s.height()) / 2, s.width(), s.height());
        r -= kSpacing;
    }
    // The title stays centred on the bar, as wide as the items allow.
    const int side = std::max(x, width() - r);
    // The larger of the two used sides sets both margins, which keeps the middle symmetric. For
    // example, width 375 with left items ending at x=60 and right items starting at r=335 gives
    // side 60 and a middle from 60 to 315, 255 wide.
    const QRect middle(side, 0, std::max(0, width() - 2 * side), h);
    if (titleView_) {
        const QSize s = titleView_->size();
        // The title view keeps its own size and is centred on the middle, not clipped to it.
        titleView_->move(middle.center().x() - s.width() / 2, (h - s.height()) / 2);
        // A title view wider than the middle lies under the items, which
        // keep their taps.
        titleView_->lower();
    } else {
        title_->setGeometry(middle);
        // Elision is redone on every layout, so a wider bar shows more of the title.
        title_->setText(title_->fontMetrics().elidedText(fullTitle_, Qt::ElideRight, middle.width()));
    }
}

void NavigationBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!background_.isNull())
        p.drawImage(rect(), background_);
    else
        p.fillRect(rect(), barTint_);
    // A half-pixel line along the bottom edge, which is one device pixel on a screen with ratio 2.
    p.fillRect(QRectF(0, height() - 0.5, width(), 0.5), rgba(0xB2B2B2));
}

void NavigationBar::resizeEvent(QResizeEvent*) {
    layoutItems();
}

}  // namespace toolkit
