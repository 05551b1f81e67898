#pragma once
#include <QColor>
#include <QGradientStops>
#include <QWidget>

// A view filled with a vertical gradient, top to bottom.
class GradientView : public QWidget {
    Q_OBJECT
public:
    explicit GradientView(QWidget* parent = nullptr);
    void setStops(const QGradientStops& stops);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QGradientStops stops_;
};
