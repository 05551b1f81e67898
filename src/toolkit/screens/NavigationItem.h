#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace toolkit {

class BarButtonItem;

// What a screen shows in the navigation bar while it is on top: a title (or
// a title view), items on the left and on the right. With no left item and a
// screen below it, the bar offers a back button unless hidesBackButton.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    explicit NavigationItem(QObject* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QWidget* titleView() const { return titleView_; }
    void setTitleView(QWidget* view);  // owned by the item

    QList<BarButtonItem*> leftBarButtonItems() const;
    QList<BarButtonItem*> rightBarButtonItems() const;
    BarButtonItem* leftBarButtonItem() const;
    BarButtonItem* rightBarButtonItem() const;
    // The item takes ownership; nullptr removes the items.
    void setLeftBarButtonItem(BarButtonItem* item);
    void setRightBarButtonItem(BarButtonItem* item);
    void setLeftBarButtonItems(const QList<BarButtonItem*>& items);
    void setRightBarButtonItems(const QList<BarButtonItem*>& items);

    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);

signals:
    void changed();

private:
    void replace(QList<QPointer<BarButtonItem>>& list, const QList<BarButtonItem*>& items);

    QString title_;
    QPointer<QWidget> titleView_;
    QList<QPointer<BarButtonItem>> left_;
    QList<QPointer<BarButtonItem>> right_;
    bool hidesBackButton_ = false;
};

}  // namespace toolkit
