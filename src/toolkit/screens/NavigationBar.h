#pragma once
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "toolkit/screens/NavigationItem.h"

#include <functional>

class QLabel;
class QToolButton;

namespace toolkit {

// The bar of a navigation controller: the top screen's title in the middle,
// its left items (or a back button "返回" when a screen lies below and it has
// none) and its right items. Findable by the driver: the title label is
// "navigationTitle", the back button "backButton"; item buttons carry the
// item's object name.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    explicit NavigationBar(QWidget* parent = nullptr);

    // Shows `item`; `back` non-empty offers the back button calling it.
    void showItem(NavigationItem* item, std::function<void()> back);
    NavigationItem* item() const { return item_; }

    QString title() const;
    bool isBackButtonShown() const;

    QColor barTintColor() const { return barTint_; }
    void setBarTintColor(const QColor& color);
    QColor tintColor() const { return tint_; }
    void setTintColor(const QColor& color);
    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor& color);
    void setBackgroundImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void layoutItems();
    void clearWidgets();
    QWidget* widgetFor(class BarButtonItem* item);

    QPointer<NavigationItem> item_;
    std::function<void()> back_;
    QLabel* title_;
    // The item's whole title; the label shows it cut short with an ellipsis
    // when the room between the items is narrower.
    QString fullTitle_;
    QToolButton* backButton_;
    QList<QPointer<QWidget>> left_;
    QList<QPointer<QWidget>> right_;
    QPointer<QWidget> titleView_;
    QColor barTint_;
    QColor tint_;
    QColor titleColor_;
    QImage background_;
};

}  // namespace toolkit
