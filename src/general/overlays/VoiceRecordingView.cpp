/*
 * Builds the recording overlay's parts once from the frame's size. Each recording event is passed
 * to the VoiceRecordingModel first, then apply copies the model's state onto the parts. The seven
 * level images are loaded up front. apply picks one of them from a digit in the model's image
 * name, and sets the visibility of the level and cancel views and the hint text.
 */
#include "general/overlays/VoiceRecordingView.h"

#include "general/categories/UIColorUtility.h"
#include "im/overlays/VoiceOverlayLayout.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/CornerRadius.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>

namespace {

// Turns a layout Frame into the widget's geometry.
void place(QWidget* view, const VoiceOverlayLayout::Frame& f) { toolkit::setFrame(view, f.x, f.y, f.width, f.height); }

}  // namespace

VoiceRecordingView::VoiceRecordingView(const QRectF& frame, QWidget* parent) : QWidget(parent) {
    setObjectName("voiceRecordingView");
    toolkit::setFrame(this, frame);
    // The parts are placed from the frame's own width and height; nothing repositions them later.
    doDataInit(frame.width(), frame.height());
}

void VoiceRecordingView::doDataInit(double w, double h) {
    toolkit::setBackgroundColor(this, UIColorUtility::colorWithHex(VoiceOverlayLayout::kRecordingColor,
                                                                   VoiceOverlayLayout::kRecordingOpacity));
    toolkit::setCornerRadius(this, VoiceOverlayLayout::kCornerRadius);
    // Levels 1 to 7 are loaded in order, so imageArray_[level - 1] holds the image for `level`.
    for (int level = 1; level <= 7; ++level) {
        imageArray_ << toolkit::ImageBundle::shared().image(
            QString::fromStdString(VoiceRecordingModel::imageForLevel(level)));
    }
    imageView_ = new toolkit::ImageView(this);
    imageView_->setObjectName("imageView");
    place(imageView_, VoiceOverlayLayout::levelImage(w, h));

    maybeCancelView_ = new toolkit::ImageView(toolkit::ImageBundle::shared().image(VoiceRecordingModel::kCancelImage), this);
    maybeCancelView_->setObjectName("maybeCancelView");
    place(maybeCancelView_, VoiceOverlayLayout::cancelIcon(w, h));
    // The cancel icon stays hidden until the model's cancelVisible says otherwise.
    maybeCancelView_->hide();

    textLabel_ = new QLabel(this);
    textLabel_->setObjectName("textLabel");
    textLabel_->setFont(toolkit::Fonts::systemFont(VoiceOverlayLayout::kHintFontSize));
    textLabel_->setAlignment(Qt::AlignCenter);
    // The hint is drawn in white through the palette's window-text colour.
    QPalette palette = textLabel_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    textLabel_->setPalette(palette);
    textLabel_->setText(QString::fromUtf8(VoiceRecordingModel::kSlideUpHint));
    place(textLabel_, VoiceOverlayLayout::hintLabel(w, h));
}

void VoiceRecordingView::beginDoRecord() {
    // Each event updates the model before calling apply, so the view holds no recording state of
    // its own beyond the loaded images.
    model_.beginDoRecord();
    apply(model_);
}

void VoiceRecordingView::doImageUpdateWithVoicePower(float power) {
    model_.doImageUpdateWithVoicePower(power);
    apply(model_);
}

void VoiceRecordingView::voiceMaybeCancelWithState(bool cancel) {
    model_.voiceMaybeCancelWithState(cancel);
    apply(model_);
}

void VoiceRecordingView::apply(const VoiceRecordingModel& model) {
    const QString name = QString::fromStdString(model.levelImage());
    // The level comes from the single character at index 14 of the image name. An empty name gives
    // 0, and a non-digit character also gives 0 through toInt.
    const int level = name.isEmpty() ? 0 : name.mid(14, 1).toInt();
    // Any level outside 1 to the number of loaded images, 0 included, shows a null image instead
    // of indexing past the list.
    imageView_->setImage(level >= 1 && level <= imageArray_.size() ? imageArray_[level - 1] : QImage());
    imageView_->setVisible(model.levelVisible());
    maybeCancelView_->setVisible(model.cancelVisible());
    // The hint is replaced on every event with whatever the model's hint is now.
    textLabel_->setText(QString::fromUtf8(model.hint()));
}
