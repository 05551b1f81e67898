#pragma once
#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
namespace toolkit {
class ImageView;
}

// The toast that points to new messages below while the user reads further
// up: 100 x 40 on "notificationToast.png", a comment icon and "下面有新消息".
// Shown and hidden by fading over 0.5 s on the project's clock; a tap is
// reported.
class ChatNewMessageToast : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 100;
    static constexpr double kHeight = 40;
    static constexpr const char* kText = "下面有新消息";

    explicit ChatNewMessageToast(QWidget* parent);

    void setOnTap(std::function<void()> tap) { onTap_ = std::move(tap); }
    // The scrolling list under the toast: the mouse wheel over the toast
    // scrolls it as if the toast were not there.
    void setWheelTarget(QAbstractScrollArea* list) { wheelTarget_ = list; }
    // Visible and fading in to full opacity.
    void showAnimated();
    // Fading out; hidden once transparent.
    void hideAnimated();
    bool isShowing() const { return showing_; }
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void setOpacity(double opacity);

    QImage background_;
    toolkit::ImageView* icon_ = nullptr;
    QLabel* label_ = nullptr;
    std::function<void()> onTap_;
    QPointer<QAbstractScrollArea> wheelTarget_;
    bool showing_ = false;
    double opacity_ = 0;
    uint64_t animation_ = 0;
};
