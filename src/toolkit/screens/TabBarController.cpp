/*
 * Keeps a list of child screens with one selected, shown above a bar of checkable tool buttons,
 * one per screen, in equal widths. setViewControllers releases the screens that leave, adopts the
 * new ones, rebuilds the buttons and selects again. setSelectedIndex swaps the shown screen with
 * unanimated appearance calls. refreshButtons copies each TabBarItem's title, image and badge into
 * its button, and it runs on every item change, selection and layout.
 */
#include "toolkit/screens/TabBarController.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/GuiThread.h"
#include "toolkit/core/Screen.h"
#include "toolkit/screens/TabBarItem.h"

#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace toolkit {

TabBarController::TabBarController(QWidget* parent) : ViewController(parent), bar_(new QWidget(this)) {
    bar_->setObjectName("tabBar");
    setBackgroundColor(bar_, rgba(0xF7F7F7));
}

QList<ViewController*> TabBarController::viewControllers() const {
    QList<ViewController*> out;
    for (const auto& c : controllers_)
        if (c) out.push_back(c);
    return out;
}

ViewController* TabBarController::selectedViewController() const {
    auto all = viewControllers();
    // selected_ indexes the live list, and -1 means nothing is selected.
    return selected_ >= 0 && selected_ < all.size() ? all[selected_] : nullptr;
}

void TabBarController::setViewControllers(const QList<ViewController*>& controllers) {
    TK_REQUIRE_GUI_THREAD();
    ViewController* old = selectedViewController();
    const bool onScreen = isOnScreen();
    for (auto* c : viewControllers())
        if (!controllers.contains(c)) {
            // Only the selected screen, and only while on screen, gets a disappear pair before it
            // is released.
            if (c == old && onScreen) {
                c->beginAppearanceTransition(false, false);
                c->endAppearanceTransition();
            }
            release(c);
        }
    controllers_.clear();
    for (auto* c : controllers) {
        if (!c) continue;
        c->setParentViewController(this);
        c->setParent(this);
        c->hide();
        controllers_.push_back(c);
        // UniqueConnection keeps a screen that stays across calls from being connected twice.
        connect(c->tabBarItem(), &TabBarItem::changed, this, &TabBarController::refreshButtons,
                Qt::UniqueConnection);
    }
    // Every screen was just hidden, so the selection is cleared and setSelectedIndex shows the
    // chosen screen again with fresh appearance calls.
    selected_ = -1;
    rebuildBar();
    // The old selection keeps its position when it is still in the list. If it left, indexOf gives
    // -1 and the first tab is chosen.
    if (!controllers_.isEmpty()) setSelectedIndex(std::max<int>(0, static_cast<int>(controllers.indexOf(old))));
}

void TabBarController::setSelectedIndex(int index) {
    TK_REQUIRE_GUI_THREAD();
    auto all = viewControllers();
    // An out-of-range index changes nothing and does not call didSelect_.
    if (index < 0 || index >= all.size()) return;
    ViewController* from = selectedViewController();
    ViewController* to = all[index];
    selected_ = index;
    if (from != to) {
        const bool onScreen = isOnScreen();
        // The screen is loaded and laid out before it is shown, so it appears at the content size.
        to->loadViewIfNeeded();
        layoutSubviews();
        to->show();
        bar_->raise();
        if (onScreen) {
            if (from) from->beginAppearanceTransition(false, false);
            to->beginAppearanceTransition(true, false);
        }
        // Both begin calls come before the old screen is hidden, and both end calls come after.
        if (from) from->hide();
        if (onScreen) {
            if (from) from->endAppearanceTransition();
            to->endAppearanceTransition();
        }
    }
    refreshButtons();
    // Called even when the same tab is chosen again.
    if (didSelect_) didSelect_(index);
}

bool TabBarController::isTabBarHidden() const {
    return bar_->isHidden();
}

void TabBarController::setTabBarHidden(bool hidden) {
    bar_->setHidden(hidden);
    layoutSubviews();
}

void TabBarController::rebuildBar() {
    // Deleting the buttons also deletes their badge labels, which are their children.
    qDeleteAll(buttons_);
    buttons_.clear();
    badges_.clear();
    const auto all = viewControllers();
    for (int i = 0; i < all.size(); ++i) {
        auto* b = new QToolButton(bar_);
        b->setObjectName(QStringLiteral("tabBarItem%1").arg(i));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setCheckable(true);
        b->setFont(Fonts::systemFont(10));
        // Each button captures its index; the bar is rebuilt on every list change, so the indexes
        // match.
        connect(b, &QToolButton::clicked, this, [this, i] { setSelectedIndex(i); });
        auto* badge = new QLabel(b);
        badge->setAlignment(Qt::AlignCenter);
        badge->setFont(Fonts::boldSystemFont(11));
        badge->setStyleSheet("QLabel { background: #FF3B30; color: white; border-radius: 8px; }");
        badge->hide();
        b->show();
        buttons_.push_back(b);
        badges_.push_back(badge);
    }
    layoutSubviews();
    refreshButtons();
}

void TabBarController::refreshButtons() {
    const auto all = viewControllers();
    for (int i = 0; i < buttons_.size() && i < all.size(); ++i) {
        TabBarItem* item = all[i]->tabBarItem();
        auto* b = buttons_[i];
        const bool on = i == selected_;
        b->setChecked(on);
        b->setText(item->title());
        // The selected image is used only while the tab is selected and such an image is set. An
        // empty result leaves the button's previous icon in place.
        const QImage img = on && !item->selectedImage().isNull() ? item->selectedImage() : item->image();
        if (!img.isNull()) {
            const QPixmap pm = QPixmap::fromImage(img);
            b->setIcon(QIcon(pm));
            b->setIconSize(pm.deviceIndependentSize().toSize());
        }
        QLabel* badge = badges_[i];
        badge->setText(item->badgeValue());
        badge->setVisible(!item->badgeValue().isEmpty());
        // The badge is at least 16 wide, otherwise its text width plus 6: a size hint of 20 gives
        // 26.
        const int w = std::max(16, badge->sizeHint().width() + 6);
        // The badge starts 6 px right of the button's centre and 2 px from the top.
        badge->setGeometry(b->width() / 2 + 6, 2, w, 16);
    }
}

void TabBarController::layoutSubviews() {
    const int barH = static_cast<int>(Screen::metrics().tabBarHeight);
    const bool hidden = bar_->isHidden();
    bar_->setGeometry(0, height() - barH, width(), barH);
    const int n = buttons_.size();
    for (int i = 0; i < n; ++i) {
        // Integer edges leave no gaps: width 320 with 3 buttons gives edges 0, 106, 213, 320, so
        // the widths are 106, 107 and 107.
        const int x0 = width() * i / n, x1 = width() * (i + 1) / n;
        buttons_[i]->setGeometry(x0, 0, x1 - x0, barH);
    }
    // With the bar hidden, the screens take the full height.
    const QRect content(0, 0, width(), hidden ? height() : height() - barH);
    for (auto* c : viewControllers()) c->setGeometry(content);
    // The bar is raised so the screens never cover it.
    bar_->raise();
    refreshButtons();
}

QList<ViewController*> TabBarController::appearanceChildren() const {
    ViewController* s = selectedViewController();
    if (!s) return {};
    return {s};
}

}  // namespace toolkit
