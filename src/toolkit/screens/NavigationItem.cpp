/*
 * Holds what a screen shows in the navigation bar. Every setter emits changed only on a real
 * change, and bar items forward their own changed signal through the item, so one connection to
 * changed covers everything. The bar item lists are kept as QPointers and read back with deleted
 * entries filtered out. replace takes ownership of new items and schedules dropped ones for
 * deletion.
 */
#include "toolkit/screens/NavigationItem.h"

#include "toolkit/screens/BarButtonItem.h"

namespace toolkit {

NavigationItem::NavigationItem(QObject* parent) : QObject(parent) {}

void NavigationItem::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    emit changed();
}

void NavigationItem::setTitleView(QWidget* view) {
    if (titleView_ == view) return;
    // The previous title view is deleted because the item owns it, and a QPointer that is already
    // null makes this a no-op.
    delete titleView_.data();
    titleView_ = view;
    if (view) {
        // The view is hidden until a bar adopts it.
        view->hide();
        // When the view is destroyed, changed fires, so a showing bar rebuilds without it.
        connect(view, &QObject::destroyed, this, &NavigationItem::changed);
    }
    emit changed();
}

namespace {
// Skips items already deleted, so the callers see only live items.
QList<BarButtonItem*> alive(const QList<QPointer<BarButtonItem>>& list) {
    QList<BarButtonItem*> out;
    for (const auto& p : list)
        if (p) out.push_back(p);
    return out;
}
}  // namespace

QList<BarButtonItem*> NavigationItem::leftBarButtonItems() const {
    return alive(left_);
}

QList<BarButtonItem*> NavigationItem::rightBarButtonItems() const {
    return alive(right_);
}

BarButtonItem* NavigationItem::leftBarButtonItem() const {
    auto l = leftBarButtonItems();
    // The first live item, or nullptr when none is left.
    return l.isEmpty() ? nullptr : l.front();
}

BarButtonItem* NavigationItem::rightBarButtonItem() const {
    auto l = rightBarButtonItems();
    return l.isEmpty() ? nullptr : l.front();
}

void NavigationItem::replace(QList<QPointer<BarButtonItem>>& list,
                             const QList<BarButtonItem*>& items) {
    for (auto& old : list)
        if (old && !items.contains(old.data())) old->deleteLater();
    list.clear();
    for (auto* item : items) {
        if (!item) continue;
        // Re-parenting to the item makes it the owner, so the items die with it.
        item->setParent(this);
        // UniqueConnection keeps an item that is set again from being connected twice.
        connect(item, &BarButtonItem::changed, this, &NavigationItem::changed, Qt::UniqueConnection);
        list.push_back(item);
    }
    // Emitted even when the list is unchanged, so the bar always rebuilds after a set.
    emit changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem* item) {
    // A null item turns into an empty list, which removes all the current items on that side.
    replace(left_, item ? QList<BarButtonItem*>{item} : QList<BarButtonItem*>{});
}

void NavigationItem::setRightBarButtonItem(BarButtonItem* item) {
    replace(right_, item ? QList<BarButtonItem*>{item} : QList<BarButtonItem*>{});
}

void NavigationItem::setLeftBarButtonItems(const QList<BarButtonItem*>& items) {
    replace(left_, items);
}

void NavigationItem::setRightBarButtonItems(const QList<BarButtonItem*>& items) {
    replace(right_, items);
}

void NavigationItem::setHidesBackButton(bool hides) {
    if (hidesBackButton_ == hides) return;
    hidesBackButton_ = hides;
    emit changed();
}

}  // namespace toolkit
