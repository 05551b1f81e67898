/*
 * Builds a bar of equally wide items, each a tap area with a CustomTabBarButton on top, and turns
 * touches into selection, double-tap reports and a badge shake. A click on a button goes through
 * onItemClick to setSelectedIndexAnimated. That deselects the old button, selects the new one,
 * lets mouse events pass through it and tells the delegate. Only the selected button passes
 * touches through, so only its area's tap recognizers hear taps. Areas and buttons are found by
 * their "tag" property, which ties construction, lookup and the handlers together.
 */
#include "app/tabs/UICustomTabBar.h"

#include "app/tabs/CustomTabBarButton.h"

#include "general/categories/NSStringUtility.h"
#include "general/categories/UIColorUtility.h"

#include "toolkit/core/Animator.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/CornerRadius.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/input/TapGestureRecognizer.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

#include <cmath>

UICustomTabBar::UICustomTabBar(unsigned itemCount, const QRectF& frame, QWidget* parent)
    : QWidget(parent), itemCount_(itemCount) {
    toolkit::setFrame(this, frame);
    setAttribute(Qt::WA_StyledBackground, false);
    // With zero items the guard avoids a division by zero and the loop builds nothing. Example:
    // 375 wide with 5 items gives 75 per item, with item 2 starting at 150.
    const double w = itemCount_ ? frame.width() / itemCount_ : 0;
    const double h = frame.height();
    for (unsigned i = 0; i < itemCount_; ++i) {
        auto* area = new QWidget(this);
        area->setObjectName(QStringLiteral("tabBarArea%1").arg(i));
        area->setProperty("tag", kAreaTag + static_cast<int>(i));
        toolkit::setFrame(area, w * i, 2, w, h);
        auto* doubleTap = new toolkit::TapGestureRecognizer(
            area, [this, area](toolkit::TapGestureRecognizer&) { this->doubleTap(area); }, 2);
        auto* singleTap = new toolkit::TapGestureRecognizer(
            area, [this, area](toolkit::TapGestureRecognizer&) { this->singleTap(area); }, 1);
        // The single tap waits until the double tap fails, so a double tap never also fires the
        // single-tap handler.
        singleTap->requireToFail(doubleTap);
        areas_.push_back(area);

        auto* button = new CustomTabBarButton(this);
        button->setObjectName(QStringLiteral("tabBarButton%1").arg(i));
        button->setProperty("tag", kButtonTag + static_cast<int>(i));
        toolkit::setFrame(button, w * i, 2, w, h);
        connect(button, &QAbstractButton::clicked, this, [this, button] { onItemClick(button); });

        auto* title = new QLabel(button);
        title->setObjectName(QStringLiteral("tabBarTitle%1").arg(i));
        title->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 14));
        // As high as its font's line (a 12-point frame would cut the title),
        // its bottom 2 points inside the bar's bottom edge; the item's image
        // stands just above it (CustomTabBarButton).
        const double titleHeight = std::ceil(QFontMetricsF(title->font()).height());
        toolkit::setFrame(title, 0, h - 4 - titleHeight, w, titleHeight);
        title->setAlignment(Qt::AlignCenter);
        toolkit::setBackgroundColor(title, Qt::transparent);
        button->setBarTitleLabel(title);

        auto* badge = new QLabel(button);
        badge->setObjectName(QStringLiteral("tabBarBadge%1").arg(i));
        // The badge starts 5 right of the item's middle, 22 by 15, and stays hidden until a
        // non-zero number is set; radius 7 rounds its 15-high ends.
        toolkit::setFrame(badge, w * 0.5 + 5, 2, 22, 15);
        badge->hide();
        toolkit::setCornerRadius(badge, 7);
        toolkit::setBackgroundColor(badge, Qt::red);
        QPalette p = badge->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        badge->setPalette(p);
        badge->setFont(toolkit::Fonts::boldSystemFont(12));
        badge->setAlignment(Qt::AlignCenter);
        button->setBadgeNumberLabel(badge);
        buttons_.push_back(button);
    }
    // selectedIndex_ starts as kNoItem, so there is no old button to deselect, and no delegate is
    // set yet to be told.
    setSelectedIndexAnimated(0, false);
}

void UICustomTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The bar's own translucent light background, then the hairline on top.
    painter.fillRect(rect(), QColor(0xF7, 0xF7, 0xF7, 0xE6));
    painter.fillRect(QRectF(0, 0, width(), 0.5), UIColorUtility::spectralColorGrayColor());
}

QWidget* UICustomTabBar::viewWithTag(int tag) const {
    // Areas are searched before buttons; the first widget whose tag matches is returned.
    for (QWidget* w : areas_)
        if (w->property("tag").toInt() == tag) return w;
    for (QWidget* w : buttons_)
        if (w->property("tag").toInt() == tag) return w;
    return nullptr;
}

CustomTabBarButton* UICustomTabBar::buttonAtIndex(unsigned index) const {
    // An index out of range, kNoItem included, gives null, so every per-item setter ignores it.
    return index < static_cast<unsigned>(buttons_.size()) ? buttons_[static_cast<int>(index)] : nullptr;
}

void UICustomTabBar::setTitleByItemIndex(const QString& title, unsigned index) {
    if (auto* b = buttonAtIndex(index)) b->barTitleLabel()->setText(title);
}

void UICustomTabBar::setNormalTitleColorByItemIndex(const QColor& color, unsigned index) {
    if (auto* b = buttonAtIndex(index)) b->setTitleNormalColor(color);
}

void UICustomTabBar::setSelectedTitleColorByItemIndex(const QColor& color, unsigned index) {
    if (auto* b = buttonAtIndex(index)) b->setTitleHighlightedColor(color);
}

void UICustomTabBar::setNormalImageByItemIndex(const QImage& image, unsigned index) {
    if (auto* b = buttonAtIndex(index)) b->setNormalImage(image);
}

void UICustomTabBar::setSelectedImageByItemIndex(const QImage& image, unsigned index) {
    if (auto* b = buttonAtIndex(index)) b->setSelectedImage(image);
}

void UICustomTabBar::setBadgeNumberByItemIndex(unsigned long number, unsigned index) {
    auto* b = buttonAtIndex(index);
    if (!b) return;
    QLabel* badge = b->badgeNumberLabel();
    // Zero hides the badge and resets its text, whatever its width was.
    if (number == 0) {
        badge->hide();
        badge->setText("0");
        return;
    }
    const QString text = QString::number(number);
    badge->setText(text);
    const QRectF f = toolkit::frame(badge);
    const double textWidth = NSStringUtility::sizeWithFontCompatible(text.toStdString(), badge->font()).width();
    // The badge widens to the text's width plus 6 but never becomes narrower than it is high. With
    // a height of 15, a text 21 wide gives 27 and a text 7 wide gives 15. Its x stays fixed, so it
    // grows to the right.
    toolkit::setFrame(badge, f.x(), f.y(), std::max(textWidth + 6, f.height()), f.height());
    badge->show();
}

void UICustomTabBar::setSelectedIndex(unsigned index) { setSelectedIndexAnimated(index, false); }

void UICustomTabBar::setSelectedIndexAnimated(unsigned index, bool) {
    if (auto* old = buttonAtIndex(selectedIndex_)) {
        old->setSelected(false);
        // The old button takes mouse events again, so a click on it can select it.
        old->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    selectedIndex_ = index;
    if (auto* now = buttonAtIndex(selectedIndex_)) {
        now->setSelected(true);
        // The selected button lets touches through to its tap area, so clicking it never
        // reselects; taps reach the area's recognizers instead.
        now->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    // The delegate is told even when the index equals the current one.
    if (delegate_) delegate_->customTabBarDidSelectIndex(*this, selectedIndex_);
}

void UICustomTabBar::onItemClick(CustomTabBarButton* button) {
    // The tag gives back the index: 100013 − 100011 = 2.
    setSelectedIndexAnimated(static_cast<unsigned>(button->property("tag").toInt() - kButtonTag), true);
}

void UICustomTabBar::singleTap(QWidget* area) {
    // Only item 0's area, tag 101, shakes the badge. Its taps arrive only while item 0 is
    // selected.
    if (area->property("tag").toInt() == kAreaTag) shakeFirstBadge();
}

void UICustomTabBar::doubleTap(QWidget* area) {
    // The area's tag gives the index: 103 − 101 = 2.
    if (delegate_) delegate_->customTabBarDoubleClickIndex(*this, static_cast<unsigned>(area->property("tag").toInt() - kAreaTag));
}

// shake_ is 0 until the first shake, so it reads false before any animation has been started.
bool UICustomTabBar::isShakingBadge() const { return shake_ && toolkit::Animator::isRunning(shake_); }

void UICustomTabBar::shakeFirstBadge() {
    auto* button = qobject_cast<CustomTabBarButton*>(viewWithTag(kButtonTag));
    if (!button) return;
    QLabel* badge = button->badgeNumberLabel();
    // A running shake is cancelled first, so only one animation moves the badge.
    if (shake_) toolkit::Animator::cancel(shake_);
    const QRectF home = toolkit::frame(badge);
    // Key positions of the centre, paced: each leg takes time in proportion
    // to its length.
    const double offsets[] = {-4, 4, -3, 3, -2, 2, -1, 1};
    std::vector<double> xs(std::begin(offsets), std::end(offsets));
    std::vector<double> at{0};
    // The cumulative distances are 0, 8, 15, 21, 26, 30, 33 and 35, so total is 35 and each leg
    // gets time in proportion to its length.
    for (size_t i = 1; i < xs.size(); ++i) at.push_back(at.back() + std::fabs(xs[i] - xs[i - 1]));
    const double total = at.back();
    shake_ = toolkit::Animator::animate(
        badge, 0.5, toolkit::Animator::Curve::EaseOut,
        [badge, home, xs, at, total](double t) {
            const double d = t * total;
            // At t 0.5, d is 17.5; the loop stops at i 3 (15 < 17.5 ≤ 21), f = 2.5 / 6, and dx =
            // −3 + 6 × 0.417 ≈ −0.5.
            size_t i = 1;
            while (i + 1 < at.size() && at[i] < d) ++i;
            const double span = at[i] - at[i - 1];
            const double f = span > 0 ? (d - at[i - 1]) / span : 1;
            const double dx = xs[i - 1] + (xs[i] - xs[i - 1]) * std::clamp(f, 0.0, 1.0);
            toolkit::setFrame(badge, home.translated(dx, 0));
        },
        [badge, home](bool) { toolkit::setFrame(badge, home); });
    // Tags the badge with the shake's key as a property.
    badge->setProperty("animationKey", kShakeAnimationKey);
}
