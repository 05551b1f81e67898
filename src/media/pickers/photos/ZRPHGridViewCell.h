#pragma once
#include "media/library/PhotoAsset.h"

#include <QWidget>

class GradientView;
class MediaButton;
class QLabel;
namespace toolkit {
class ImageView;
}

// A square of the photos grid: the thumbnail; for a video a badge, a
// gradient and the duration "mm:ss"; when selected a blue cover and a check
// mark in the top-right third.
class ZRPHGridViewCell : public QWidget {
    Q_OBJECT
public:
    explicit ZRPHGridViewCell(QWidget* parent = nullptr);

    void bind(const PhotoAssetPtr& asset);
    const PhotoAssetPtr& asset() const { return asset_; }
    toolkit::ImageView* imageView() const { return imageView_; }
    bool shouldShowSelection = true;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QString durationText() const;
    static QString getDurationWithFormat(double seconds);
    int tag = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutSubviews();

    PhotoAssetPtr asset_;
    toolkit::ImageView* imageView_;
    GradientView* gradientView_;
    toolkit::ImageView* videoIcon_;
    QLabel* videoDuration_;
    QWidget* coverView_;
    MediaButton* selectedButton_;
    bool enabled_ = true;
    bool selected_ = false;
};
