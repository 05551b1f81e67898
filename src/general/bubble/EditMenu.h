#pragma once
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

// The one edit menu of the application (copy, forward, delete ... over a
// bubble): its entries, where it points, shown or hidden. Showing never
// blocks; choosing an entry runs its action.
class EditMenu : public QObject {
    Q_OBJECT
public:
    struct Item {
        QString title;
        std::function<void()> action;
    };

    static EditMenu& shared();

    void setMenuItems(std::vector<Item> items);
    QStringList titles() const;
    // The rectangle (in `view`'s coordinates) the menu points at.
    void setTargetRect(const QRectF& rect, QWidget* view);
    void update();
    void setMenuVisible(bool visible, bool animated = true);
    bool isMenuVisible() const;

    // The entry of that title, as if the user chose it; false when the menu
    // is hidden or has no such entry.
    bool choose(const QString& title);
    // Called once when the menu next closes, chosen from or not (a press
    // outside it, Escape, another menu taking its place).
    void setOnClose(std::function<void()> onClose);
    QMenu* menu() const { return menu_; }

private:
    EditMenu() = default;
    ~EditMenu() override;
    void ensureMenu();

    std::vector<Item> items_;
    std::function<void()> onClose_;
    QPointer<QMenu> menu_;
    QPointer<QWidget> view_;
    QRectF rect_;
};
