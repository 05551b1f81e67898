/*
 * Builds one square of the grid from stacked child widgets: thumbnail, video gradient, icon and
 * duration label, then the selection cover and check button, with later siblings drawn on top.
 * bind shows or hides the video parts for an asset. setSelected shows the cover and check mark
 * only while shouldShowSelection is set. layoutSubviews sets every frame from the cell's size on
 * each resize.
 */
#include "media/pickers/photos/ZRPHGridViewCell.h"

#include "media/controls/GradientView.h"
#include "media/controls/MediaButton.h"

#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>

ZRPHGridViewCell::ZRPHGridViewCell(QWidget* parent) : QWidget(parent) {
    setObjectName("ZRPHGridViewCell");
    imageView_ = new toolkit::ImageView(this);
    imageView_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    // Light grey shows until the thumbnail arrives.
    toolkit::setBackgroundColor(imageView_, QColor(0xEE, 0xEE, 0xEE));
    gradientView_ = new GradientView(this);
    gradientView_->setStops({{0, QColor(0, 0, 0, 0)}, {1, QColor(0, 0, 0, 204)}});
    videoIcon_ = new toolkit::ImageView(UIImageBrom::imageWithName("ZRPHVideoIcon"), this);
    videoIcon_->setContentMode(toolkit::ImageView::ContentMode::Center);
    videoDuration_ = new QLabel(this);
    videoDuration_->setObjectName("videoDuration");
    videoDuration_->setFont(toolkit::Fonts::fontWithName("HelveticaNeue", 14));
    videoDuration_->setStyleSheet("color: white; background: transparent;");
    videoDuration_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    coverView_ = new QWidget(this);
    coverView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A 60%-opaque blue laid over the thumbnail marks a selected item; it ignores the mouse so
    // clicks reach the grid.
    toolkit::setBackgroundColor(coverView_, QColor::fromRgbF(0.24f, 0.47f, 0.85f, 0.6f));
    selectedButton_ = new MediaButton(this);
    // The check mark is display only; selection is driven by the grid.
    selectedButton_->setAttribute(Qt::WA_TransparentForMouseEvents);
    selectedButton_->setImageNamed(MediaButton::State::Selected, "photo_browser_checxbox_sel.png");
    // The empty Normal image means an unselected cell shows no check mark.
    selectedButton_->setImage(MediaButton::State::Normal, QImage());
    for (QWidget* w : {static_cast<QWidget*>(imageView_), static_cast<QWidget*>(videoIcon_),
                       static_cast<QWidget*>(videoDuration_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    gradientView_->hide();
    videoIcon_->hide();
    videoDuration_->hide();
    coverView_->hide();
}

QString ZRPHGridViewCell::getDurationWithFormat(double seconds) {
    const long t = static_cast<long>(seconds);
    // Minutes are taken modulo 60 and hours are dropped, so 75 s gives "01:15" and 3725 s gives
    // "02:05". Fractions are truncated: 9.9 s gives "00:09".
    return QString::asprintf("%02ld:%02ld", (t / 60) % 60, t % 60);
}

void ZRPHGridViewCell::bind(const PhotoAssetPtr& asset) {
    asset_ = asset;
    // A null asset counts as not a video, so binding null hides the video parts.
    const bool video = asset && asset->isVideo();
    gradientView_->setVisible(video);
    videoIcon_->setVisible(video);
    videoDuration_->setVisible(video);
    videoDuration_->setText(video ? getDurationWithFormat(asset->duration) : QString());
}

// isVisible is false while the cell or any ancestor is hidden, so an unshown cell reports an empty
// duration even for a video.
QString ZRPHGridViewCell::durationText() const { return videoDuration_->isVisible() ? videoDuration_->text() : QString(); }

void ZRPHGridViewCell::setSelected(bool selected) {
    // The flag is recorded even when nothing is drawn, so isSelected still reports the grid's
    // state.
    selected_ = selected;
    if (!shouldShowSelection) {
        coverView_->hide();
        selectedButton_->setSelected(false);
        return;
    }
    coverView_->setVisible(selected);
    selectedButton_->setSelected(selected);
}

void ZRPHGridViewCell::resizeEvent(QResizeEvent*) { layoutSubviews(); }

void ZRPHGridViewCell::layoutSubviews() {
    const double w = width(), h = height();
    // The thumbnail is w by w from the top, which matches the cell exactly when the cell is
    // square.
    toolkit::setFrame(imageView_, 0, 0, w, w);
    toolkit::setFrame(gradientView_, 0, h - 20, w, 20);
    toolkit::setFrame(videoIcon_, 4, h - 20, 15, 20);
    toolkit::setFrame(videoDuration_, 4, h - 20, w - 8, 20);
    toolkit::setFrame(coverView_, 0, 0, w, h);
    // The check button fills the top-right third: in a 78-point cell it starts at x 52 with a side
    // of 26.
    toolkit::setFrame(selectedButton_, 2 * w / 3, 0, w / 3, w / 3);
}
