#pragma once
#include "im/overlays/VoiceRecordingModel.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>

class QLabel;
namespace toolkit {
class ImageView;
}

// The overlay shown while the talk button is held: one of seven level
// pictures by the recorder's power, or the cancel icon while the finger is
// in the cancel zone, over a rounded black square at 65 % with the hint
// below. Its parts are laid out once, from the frame it was made with.
class VoiceRecordingView : public QWidget {
    Q_OBJECT
public:
    // initWithFrame:
    explicit VoiceRecordingView(const QRectF& frame, QWidget* parent = nullptr);

    void beginDoRecord();
    void doImageUpdateWithVoicePower(float power);
    void voiceMaybeCancelWithState(bool cancel);

    const VoiceRecordingModel& model() const { return model_; }
    toolkit::ImageView* imageView() const { return imageView_; }
    toolkit::ImageView* maybeCancelView() const { return maybeCancelView_; }
    QLabel* textLabel() const { return textLabel_; }

private:
    void doDataInit(double width, double height);
    void apply(const VoiceRecordingModel& model);

    VoiceRecordingModel model_;
    toolkit::ImageView* imageView_ = nullptr;
    toolkit::ImageView* maybeCancelView_ = nullptr;
    QLabel* textLabel_ = nullptr;
    QList<QImage> imageArray_;
};
