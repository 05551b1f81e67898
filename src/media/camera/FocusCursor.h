#pragma once
#include <QImage>
#include <QWidget>

// The camera's focus square: shown at a tapped point at 1.5 times its size,
// shrinking to its size in 1 s of the project's clock, then fading out.
class FocusCursor : public QWidget {
    Q_OBJECT
public:
    explicit FocusCursor(QWidget* parent = nullptr);
    void showAt(const QPointF& point);
    double alpha() const { return alpha_; }
    double scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    double alpha_ = 0;
    double scale_ = 1;
};
