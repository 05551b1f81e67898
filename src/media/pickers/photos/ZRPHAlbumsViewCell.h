#pragma once
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

namespace toolkit {
class ImageView;
}
class GradientView;

// An album row: three stacked thumbnails of its newest items (front the
// newest), the album's name and, below it, its number of items; a video
// badge over a gradient when the newest item is a video.
class ZRPHAlbumsViewCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit ZRPHAlbumsViewCell(const QString& reuseIdentifier);

    toolkit::ImageView* imageView1() const { return imageView1_; }
    toolkit::ImageView* imageView2() const { return imageView2_; }
    toolkit::ImageView* imageView3() const { return imageView3_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* countLabel() const { return count_; }
    void setVideoLayout(bool video);
    bool isVideoLayout() const;
    // Increased at each configuration; a late thumbnail checks it.
    int tag = 0;

protected:
    void layoutSubviews() override;

private:
    toolkit::ImageView* imageView1_ = nullptr;
    toolkit::ImageView* imageView2_ = nullptr;
    toolkit::ImageView* imageView3_ = nullptr;
    GradientView* gradient_ = nullptr;
    toolkit::ImageView* videoBadge_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
};
