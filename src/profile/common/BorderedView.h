#pragma once
#include <QColor>
#include <QWidget>

// A plain panel with a fill, rounded corners (children clipped to them) and
// a thin border drawn over its children's edges.
class BorderedView : public QWidget {
    Q_OBJECT
public:
    explicit BorderedView(QWidget* parent = nullptr);
    void setFill(const QColor& color);
    void setBorder(double width, const QColor& color);
    void setRadius(double radius);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateBorder();

    QColor fill_ = Qt::white;
    QColor borderColor_ = Qt::transparent;
    double borderWidth_ = 0;
    double radius_ = 0;
    QWidget* border_ = nullptr;
};
