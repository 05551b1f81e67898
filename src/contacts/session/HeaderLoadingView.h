#pragma once
#include "toolkit/core/Animator.h"

#include <QWidget>

namespace toolkit {
class ImageView;
}

// The thin loading bar under the navigation bar while the client connects
// or receives: a 3-point strip with a 95-point light that crosses it in one
// second (ease-in-out), again and again, on the project's clock.
class HeaderLoadingView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 3;
    static constexpr double kLightWidth = 95;
    static constexpr double kCrossing = 1;

    explicit HeaderLoadingView(const QRectF& frame, QWidget* parent = nullptr);

    // Where the light is now (its x in the bar).
    double lightX() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void cross();

    toolkit::ImageView* background_;
    toolkit::ImageView* light_;
    toolkit::AnimationId animation_ = 0;
};
