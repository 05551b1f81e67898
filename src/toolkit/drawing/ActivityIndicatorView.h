#pragma once
#include <QColor>
#include <QWidget>

#include "base/Clock.h"

namespace toolkit {

// The turning wheel of spokes shown while something loads. It turns on the
// project's clock (12 steps a second) while animating; hidesWhenStopped
// hides it whenever it stops.
class ActivityIndicatorView : public QWidget {
    Q_OBJECT
public:
    enum class Style { Gray, White, WhiteLarge };

    explicit ActivityIndicatorView(Style style = Style::Gray, QWidget* parent = nullptr);
    ~ActivityIndicatorView() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != 0; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    int step() const { return step_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
    QColor color_;
    bool hidesWhenStopped_ = true;
    base::TimerId timer_ = 0;
    int step_ = 0;
};

}  // namespace toolkit
