#pragma once
#include "media/library/PhotoAsset.h"

#include <QImage>
#include <QWidget>

#include <functional>

// One thumbnail of the older picker's grid: the picture, a video bar with
// the duration for videos, and the selection overlay (white at 0.3 with a
// check mark when selected, whitened at 0.9 when the filter rejects it). A
// tap toggles it: a selected one always deselects; an unselected one
// selects only when `shouldTap` allows; a disabled one ignores taps.
class ZRImageAssetView : public QWidget {
    Q_OBJECT
public:
    explicit ZRImageAssetView(QWidget* parent = nullptr);

    void bind(const PhotoAssetPtr& asset, bool rejectedByFilter, bool selected);
    const PhotoAssetPtr& asset() const { return asset_; }
    bool isSelected() const { return selected_; }
    bool isDisabled() const { return disabled_; }
    QString videoTitle() const { return videoTitle_; }
    // "m:ss" below an hour, else "h:mm:ss".
    static QString timeDescriptionOfTimeInterval(double seconds);

    std::function<bool(const PhotoAssetPtr&)> shouldTap;
    std::function<void(bool selected, const PhotoAssetPtr&)> tapSelectHandle;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    PhotoAssetPtr asset_;
    QImage image_;
    QString videoTitle_;
    bool selected_ = false;
    bool disabled_ = false;
};
