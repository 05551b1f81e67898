#pragma once
#include <QAbstractButton>
#include <QImage>
#include <QPointer>

#include <QLabel>

// The button of one item of the custom tab bar: an image drawn 15 points
// above the middle, a title label along the bottom and a badge label. The
// selected image stands for both the highlighted and the selected state;
// selecting the button also highlights its title.
class CustomTabBarButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CustomTabBarButton(QWidget* parent = nullptr);

    QLabel* barTitleLabel() const { return barTitleLabel_; }
    QLabel* badgeNumberLabel() const { return badgeNumberLabel_; }
    void setBarTitleLabel(QLabel* label) { barTitleLabel_ = label; }
    void setBadgeNumberLabel(QLabel* label) { badgeNumberLabel_ = label; }

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    void setNormalImage(const QImage& image);
    void setSelectedImage(const QImage& image);
    void setTitleColors(const QColor& normal, const QColor& highlighted);
    void setTitleNormalColor(const QColor& color);
    void setTitleHighlightedColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTitleColor();

    QPointer<QLabel> barTitleLabel_;
    QPointer<QLabel> badgeNumberLabel_;
    QImage normal_;
    QImage selectedImage_;
    QColor titleNormal_ = Qt::black;
    QColor titleHighlighted_ = Qt::black;
    bool selected_ = false;
};
