/*
 * Draws and toggles one thumbnail. `bind` loads a square image for the asset, builds the duration
 * label for videos, and stores the disabled and selected flags. `paintEvent` layers the
 * aspect-filled picture, the video bar and the overlay. A press is accepted so that the release
 * arrives here; the release toggles selection, subject to `shouldTap`, and then reports through
 * `tapSelectHandle`.
 */
#include "media/pickers/assets/ZRImageAssetView.h"

#include "media/library/AssetImageLoader.h"

#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Screen.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ZRImageAssetView::ZRImageAssetView(QWidget* parent) : QWidget(parent) { setObjectName("ZRImageAssetView"); }

// Hours and minutes are truncated and the seconds rounded. For example, 125 seconds gives "2:05"
// and 3725.4 seconds gives "1:02:05".
QString ZRImageAssetView::timeDescriptionOfTimeInterval(double seconds) {
    const long hours = static_cast<long>(seconds / 3600);
    const long minutes = static_cast<long>((seconds - 3600.0 * hours) / 60);
    const long secs = std::lround(seconds - 3600.0 * hours - 60.0 * minutes);
    if (hours < 1) return QString::asprintf("%ld:%02ld", minutes, secs);
    return QString::asprintf("%ld:%02ld:%02ld", hours, minutes, secs);
}

void ZRImageAssetView::bind(const PhotoAssetPtr& asset, bool rejectedByFilter, bool selected) {
    asset_ = asset;
    // The requested side is at least 60 points, because the view may not be sized yet. At scale 2,
    // a 70-point view asks for 140 pixels.
    const int side = static_cast<int>(std::max(width(), 60) * toolkit::Screen::scale());
    // A null asset clears the image, so a reused view shows no stale picture.
    image_ = asset ? AssetImageLoader::loadImage(asset->path(), QSize(side, side), ImageContentMode::AspectFill) : QImage();
    videoTitle_ = asset && asset->isVideo() ? timeDescriptionOfTimeInterval(asset->duration) : QString();
    disabled_ = rejectedByFilter;
    selected_ = selected;
    update();
}

// Accepting the press makes Qt deliver the matching release to this view.
void ZRImageAssetView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ZRImageAssetView::mouseReleaseEvent(QMouseEvent*) {
    if (disabled_ || !asset_) return;
    if (!selected_ && shouldTap && !shouldTap(asset_)) return;  // a refused tap can still deselect
    selected_ = !selected_;
    update();
    // The handler is called after the view has flipped its own state, and it receives the new
    // value.
    if (tapSelectHandle) tapSelectHandle(selected_, asset_);
}

void ZRImageAssetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.fillRect(bounds, QColor(0xEE, 0xEE, 0xEE));
    if (!image_.isNull()) {
        // Scales the image to cover the whole bounds while keeping its aspect ratio, then centres
        // it. The clip trims the overflow.
        const QSizeF filled = QSizeF(image_.size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
        painter.save();
        painter.setClipRect(bounds);
        painter.drawImage(QRectF(QPointF((bounds.width() - filled.width()) / 2, (bounds.height() - filled.height()) / 2),
                                 filled),
                          image_);
        painter.restore();
    }
    if (!videoTitle_.isEmpty()) {
        // A 20-point bar along the bottom fades from clear to black at alpha 204, reached at three
        // quarters of its height.
        const QRectF bar(0, bounds.height() - 20, bounds.width(), 20);
        QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
        gradient.setColorAt(0, QColor(0, 0, 0, 0));
        gradient.setColorAt(0.75, QColor(0, 0, 0, 204));
        gradient.setColorAt(1, QColor(0, 0, 0, 204));
        painter.fillRect(bar, gradient);
        const QImage icon = UIImageBrom::imageWithName("video_icon@2x.png");
        // Dividing by the device pixel ratio gives the icon's size in points.
        const QSizeF iconSize = QSizeF(icon.size()) / icon.devicePixelRatio();
        painter.drawImage(QRectF(2, bar.center().y() - iconSize.height() / 2, iconSize.width(), iconSize.height()), icon);
        painter.setPen(Qt::white);
        painter.setFont(toolkit::Fonts::systemFont(12));
        // The duration is right-aligned, 2 points in from the edge.
        painter.drawText(bar.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, videoTitle_);
    }
    // A disabled asset gets only the heavy white wash (alpha 229) and no check mark, even when it
    // is selected.
    if (disabled_) {
        painter.fillRect(bounds, QColor(255, 255, 255, static_cast<int>(0.9 * 255)));
    } else if (selected_) {
        painter.fillRect(bounds, QColor(255, 255, 255, static_cast<int>(0.3 * 255)));
        // The check mark is drawn at its point size, 2 points in from the top-right corner.
        const QImage check = UIImageBrom::imageWithName("photo_browser_checxbox_sel@2x.png");
        const QSizeF s = QSizeF(check.size()) / check.devicePixelRatio();
        painter.drawImage(QRectF(bounds.width() - s.width() - 2, 2, s.width(), s.height()), check);
    }
}
