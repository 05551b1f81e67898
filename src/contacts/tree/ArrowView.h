#pragma once
#include "toolkit/core/Animator.h"

#include <QImage>
#include <QWidget>

// A picture that turns about its centre: the department arrow, pointing
// right when closed and down (a quarter turn) when open.
class ArrowView : public QWidget {
    Q_OBJECT
public:
    explicit ArrowView(const QImage& image, QWidget* parent = nullptr);

    // The turn in radians.
    double angle() const { return angle_; }
    void setAngle(double radians);
    // Turns to `radians` over `seconds` of clock time (ease-out); the end
    // state stays.
    void turnTo(double radians, double seconds);
    // The key of the last turn ("expandingTransform" or "collapsingTransform").
    QString lastTurn() const { return lastTurn_; }
    void setLastTurn(const QString& key) { lastTurn_ = key; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    double angle_ = 0;
    QString lastTurn_;
    toolkit::AnimationId turn_ = 0;
};
