#pragma once
#include <QRectF>

class ImageClipView;

// Told when a drag of the crop frame ends, with the frame in view coordinates.
class ImageClipViewDelegate {
public:
    virtual ~ImageClipViewDelegate() = default;
    virtual void imageClipViewDidChangedByClipRect(ImageClipView& view, const QRectF& clipRect) = 0;
};
