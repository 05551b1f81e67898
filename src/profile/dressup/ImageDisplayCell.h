#pragma once
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

#include <QImage>
#include <QSizeF>

#include <functional>
#include <vector>

namespace toolkit {
class ImageView;
}

// A row of the built-in background grid: up to three thumbnails in the
// screen's proportions; a tap on one tells onSelect its index in the row.
// A null image (a picture that could not be loaded) shows as an empty tile.
class ImageDisplayCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit ImageDisplayCell(const QString& reuseIdentifier);

    // The thumbnail size, computed once per process from the screen:
    // width (screen width - 40) / 3, height width / screen width x screen height.
    static QSizeF getImageSize();
    void setImages(const std::vector<QImage>& images);
    void setOnSelect(std::function<void(int index)> onSelect) { onSelect_ = std::move(onSelect); }
    const std::vector<toolkit::ImageView*>& imageViews() const { return imageViews_; }

protected:
    void layoutSubviews() override;

private:
    std::vector<toolkit::ImageView*> imageViews_;
    std::function<void(int)> onSelect_;
};
