/*
 * Placeholder chat or contacts tab. On each show it puts its localized title in the root
 * controller's bar and takes over the root's search bar, reparenting it as a 44-pixel strip across
 * its top. Resizing keeps that strip full width while this tab still holds the bar. A chat tab
 * also follows work-state changes to toggle the loading overlay.
 */
#include "app/seams/PlaceholderListView.h"

#include "app/tabs/ZarvoMainVC.h"

#include "general/platform/LocalizedStrings.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"

#include "base/NotificationCenter.h"

#include <QPointer>

PlaceholderListView::PlaceholderListView(const QString& titleKey, bool followsWorkState, QWidget* parent)
    : EmptyTabView(parent), titleKey_(titleKey), followsWorkState_(followsWorkState) {
    if (!followsWorkState_) return;
    // The QPointer makes the observer do nothing if the view is gone; the destructor also removes
    // the observers registered with this as owner.
    QPointer<PlaceholderListView> self(this);
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kAppWorkStateChange,
        [self](const base::Notification&) {
            if (self) self->updateNavBar();
        },
        this);
}

PlaceholderListView::~PlaceholderListView() {
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

void PlaceholderListView::updateNavBar() {
    if (!followsWorkState_ || !rootViewController()) return;
    const int32_t state = KX_IMManager::sharedInstance()->appWorkState();
    // State 1 or 2 gives hidden false, so the overlay shows; any other state hides it.
    rootViewController()->setLoadingViewWithHidden(state != 1 && state != 2);
}

void PlaceholderListView::showEvent(QShowEvent* event) {
    EmptyTabView::showEvent(event);
    ZarvoMainVC* root = rootViewController();
    if (!root) return;
    root->setTitle(QString::fromStdString(LocalizedStrings::text(titleKey_.toStdString())));
    SearchBar* bar = root->mySearchDisplayController()->searchBar();
    bar->setParent(this);
    bar->setGeometry(0, 0, width(), 44);
    bar->show();
    updateNavBar();
}

void PlaceholderListView::resizeEvent(QResizeEvent* event) {
    EmptyTabView::resizeEvent(event);
    if (ZarvoMainVC* root = rootViewController()) {
        SearchBar* bar = root->mySearchDisplayController()->searchBar();
        if (bar->parentWidget() == this) bar->setGeometry(0, 0, width(), 44);
    }
}
