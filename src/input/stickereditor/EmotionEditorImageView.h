#pragma once
#include <QImage>
#include <QSizeF>
#include <QWidget>

class QLabel;
namespace toolkit {
class ImageView;
}

// One tile of the favourite-sticker editor: the sticker (or the add sign)
// centred aspect-fit, a line along the right and bottom edges, and, while
// selected, a light mask with a red check mark.
class EmotionEditorImageView : public QWidget {
    Q_OBJECT
public:
    explicit EmotionEditorImageView(QWidget* parent = nullptr);

    void setIsAdd(bool isAdd) { isAdd_ = isAdd; }
    bool isAdd() const { return isAdd_; }
    void setImage(const QImage& image);
    // The image view's size, centred in the tile.
    void setImageSize(const QSizeF& size);
    void setViewSelected(bool selected);
    bool viewSelected() const;

    toolkit::ImageView* imageView() const { return imageView_; }

signals:
    void tapped();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layout();

    QWidget* border_;
    toolkit::ImageView* imageView_;
    QWidget* mask_;
    toolkit::ImageView* mark_;
    QSizeF imageSize_;
    bool isAdd_ = false;
};
