/*
 * Draws one editor tile as stacked children: a bordered white square under the image, then a
 * translucent mask and a check mark that show only while the tile is selected. layout places them
 * from the tile's frame and the requested image size, on every resize and on every size change. A
 * left-button release inside the tile emits tapped.
 */
#include "input/stickereditor/EmotionEditorImageView.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/drawing/ImageView.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The white square one point larger than the tile with a grey border: the
// tiles' grid lines.
class TileBorder : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QPen(toolkit::rgba(0xD6D6D4), 1));
        // The rectangle is inset by half a pixel so the one-pixel line falls on whole pixels.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

}  // namespace

EmotionEditorImageView::EmotionEditorImageView(QWidget* parent) : QWidget(parent)
{
    border_ = new TileBorder(this);
    imageView_ = new toolkit::ImageView(this);
    imageView_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    mask_ = new QWidget(this);
    toolkit::setBackgroundColor(mask_, toolkit::rgba(0xD3D3D3, 0.2));
    mask_->hide();
    mark_ = new toolkit::ImageView(toolkit::ImageBundle::shared().image(QStringLiteral("AlbumCellRedSelected.png")), this);
    mark_->setObjectName("selectedMark");
    mark_->hide();
}

void EmotionEditorImageView::setImage(const QImage& image)
{
    imageView_->setImage(image);
}

void EmotionEditorImageView::setImageSize(const QSizeF& size)
{
    imageSize_ = size;
    layout();
}

void EmotionEditorImageView::setViewSelected(bool selected)
{
    mask_->setVisible(selected);
    mark_->setVisible(selected);
}

bool EmotionEditorImageView::viewSelected() const
{
    // Selection is held only as the mask's visibility, which setViewSelected sets together with
    // the mark's.
    return !mask_->isHidden();
}

void EmotionEditorImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layout();
}

void EmotionEditorImageView::layout()
{
    const double w = toolkit::frame(this).width(), h = toolkit::frame(this).height();
    // Shifted up and left by one point, the border's left and top lines fall outside the tile and
    // are clipped, leaving lines on the right and bottom.
    toolkit::setFrame(border_, -1, -1, w + 1, h + 1);
    // Centred: an image size of 70 in a tile of 100 starts at 15, 15.
    toolkit::setFrame(imageView_, (w - imageSize_.width()) / 2, (h - imageSize_.height()) / 2, imageSize_.width(),
                      imageSize_.height());
    toolkit::setFrame(mask_, 0, 0, w, h);
    // The mark is a fixed 30-point square in the centre.
    toolkit::setFrame(mark_, (w - 30) / 2, (h - 30) / 2, 30, 30);
    // Raising keeps the mask and the mark above the image after any reordering.
    mask_->raise();
    mark_->raise();
}

void EmotionEditorImageView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only for the left button and only inside the tile, so dragging out cancels
    // the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
}
