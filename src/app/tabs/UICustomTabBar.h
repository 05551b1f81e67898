#pragma once
#include <QColor>
#include <QImage>
#include <QList>
#include <QWidget>

#include <cstdint>
#include <limits>

class CustomTabBarButton;
class UICustomTabBar;
namespace toolkit {
class TapGestureRecognizer;
}

// Told when an item is selected and when the selected item is tapped twice.
class UICustomTabBarDelegate {
public:
    virtual ~UICustomTabBarDelegate() = default;
    virtual void customTabBarDidSelectIndex(UICustomTabBar& bar, unsigned index) {}
    virtual void customTabBarDoubleClickIndex(UICustomTabBar& bar, unsigned index) {}
};

// The main tabs' bar: equal items, each an image above a title with a badge.
// A tap on an item selects it; the selected item's button lets touches
// through to the tap area below it, where a single tap shakes the first
// item's badge and a double tap is reported to the delegate.
//
// Item i's tap area has the tag 101 + i ("tabBarArea<i>"), its button
// 100011 + i ("tabBarButton<i>").
class UICustomTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr unsigned kNoItem = std::numeric_limits<unsigned>::max();
    static constexpr int kAreaTag = 101;
    static constexpr int kButtonTag = 100011;
    static constexpr const char* kShakeAnimationKey = "moveTheSquare";

    // Builds the items and selects item 0 (before any delegate is set).
    UICustomTabBar(unsigned itemCount, const QRectF& frame, QWidget* parent = nullptr);

    UICustomTabBarDelegate* delegate() const { return delegate_; }
    void setDelegate(UICustomTabBarDelegate* delegate) { delegate_ = delegate; }
    unsigned itemCount() const { return itemCount_; }
    unsigned selectedIndex() const { return selectedIndex_; }

    void setTitleByItemIndex(const QString& title, unsigned index);
    void setNormalTitleColorByItemIndex(const QColor& color, unsigned index);
    void setSelectedTitleColorByItemIndex(const QColor& color, unsigned index);
    void setNormalImageByItemIndex(const QImage& image, unsigned index);
    void setSelectedImageByItemIndex(const QImage& image, unsigned index);
    void setBadgeNumberByItemIndex(unsigned long number, unsigned index);

    void setSelectedIndex(unsigned index);
    void setSelectedIndexAnimated(unsigned index, bool animated);

    QWidget* viewWithTag(int tag) const;
    CustomTabBarButton* buttonAtIndex(unsigned index) const;
    // True while the first badge's shake runs.
    bool isShakingBadge() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onItemClick(CustomTabBarButton* button);
    void singleTap(QWidget* area);
    void doubleTap(QWidget* area);
    void shakeFirstBadge();

    unsigned itemCount_;
    unsigned selectedIndex_ = kNoItem;
    UICustomTabBarDelegate* delegate_ = nullptr;
    QList<QWidget*> areas_;
    QList<CustomTabBarButton*> buttons_;
    uint64_t shake_ = 0;
};
