/*
 * Holds the application's single edit menu. The QMenu is made on first need, rebuilt from the
 * stored items by update, and placed by setMenuVisible at the target rectangle kept inside its
 * window. Callers set the items, call update, set the target and then show the menu. The
 * setOnClose callback runs once, at the next hide.
 */
#include "general/bubble/EditMenu.h"

#include "toolkit/core/GuiThread.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

EditMenu& EditMenu::shared()
{
    static EditMenu* menu = new EditMenu;  // lives as long as the process
    return *menu;
}

EditMenu::~EditMenu() = default;

void EditMenu::ensureMenu()
{
    if (!menu_) {
        // The menu is created without a parent widget, so it is not deleted along with any bubble
        // or window.
        menu_ = new QMenu;
        menu_->setObjectName(QStringLiteral("editMenu"));
        connect(menu_, &QMenu::aboutToHide, this, [this] {
            // The callback is moved out before it runs. It therefore fires only once, and a new
            // callback it installs for the next closing is not wiped.
            auto onClose = std::move(onClose_);
            onClose_ = nullptr;
            if (onClose) {
                onClose();
            }
        });
    }
}

void EditMenu::setMenuItems(std::vector<Item> items)
{
    TK_REQUIRE_GUI_THREAD();
    items_ = std::move(items);
}

QStringList EditMenu::titles() const
{
    QStringList out;
    for (const Item& item : items_) {
        out << item.title;
    }
    return out;
}

void EditMenu::setOnClose(std::function<void()> onClose)
{
    onClose_ = std::move(onClose);
}

void EditMenu::setTargetRect(const QRectF& rect, QWidget* view)
{
    rect_ = rect;
    view_ = view;
}

void EditMenu::update()
{
    ensureMenu();
    // Old actions are removed here, so setMenuItems alone changes nothing shown until update runs.
    menu_->clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        QAction* action = menu_->addAction(items_[i].title);
        action->setObjectName(QStringLiteral("editMenuItem%1").arg(i));
        // Each action keeps its own copy of the function, so a later setMenuItems leaves the
        // entries already built unchanged.
        auto run = items_[i].action;
        connect(action, &QAction::triggered, this, [run] {
            if (run) {
                run();
            }
        });
    }
}

void EditMenu::setMenuVisible(bool visible, bool)
{
    TK_REQUIRE_GUI_THREAD();
    if (!visible) {
        if (menu_ && menu_->isVisible()) {
            menu_->hide();
        }
        return;
    }
    ensureMenu();
    // Without a view, the rectangle's corner is used as screen coordinates.
    QPoint at = rect_.topLeft().toPoint();
    if (view_) {
        // A bubble partly scrolled out of its list gets the menu at the part
        // still shown.
        const QRect shown = view_->visibleRegion().boundingRect();
        if (!shown.isEmpty()) {
            at.setX(std::max(at.x(), shown.left()));
            at.setY(std::max(at.y(), shown.top()));
        }
        at = view_->mapToGlobal(at);
        // Inside the window the bubble is in: a bubble at its right or
        // bottom edge gets its menu moved in, not cut off.
        const QRect area = view_->window()->geometry();
        const QSize size = menu_->sizeHint();
        // For example, with a window from x 0 to 799 and a menu 120 wide, x is held at 680 or
        // less. A menu wider than the window is held at the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    }
    menu_->popup(at);
}

bool EditMenu::isMenuVisible() const
{
    return menu_ && menu_->isVisible();
}

bool EditMenu::choose(const QString& title)
{
    if (!isMenuVisible()) {
        return false;
    }
    for (QAction* action : menu_->actions()) {
        if (action->text() == title) {
            // The menu is hidden before the action runs, so the onClose callback runs first. Only
            // the first entry with a matching title is chosen.
            menu_->hide();
            action->trigger();
            return true;
        }
    }
    return false;
}
