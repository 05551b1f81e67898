#pragma once
#include <QRectF>
#include <QWidget>

class QLabel;
namespace toolkit {
class ImageView;
}

// The notice that a recording was too short and has been discarded: an
// icon over the message on the system's light grey. Its parts are laid out
// once, from the frame it was made with.
class VoiceTimeRemindView : public QWidget {
    Q_OBJECT
public:
    explicit VoiceTimeRemindView(const QRectF& frame, QWidget* parent = nullptr);

    // Shows the notice and hides it again after the notice's time
    // (VoiceOverlayLayout::kTooShortSeconds on the project's clock).
    void showBriefly();

    toolkit::ImageView* imageView() const { return imageView_; }
    QLabel* textLabel() const { return textLabel_; }

private:
    void doSubViewInit(double width, double height);

    toolkit::ImageView* imageView_ = nullptr;
    QLabel* textLabel_ = nullptr;
};
