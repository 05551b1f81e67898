#pragma once
#include <QImage>

class ImageEditViewController;

// Receives the edited picture when the user sends it from the editor; the
// editor does not close itself afterwards.
class ImageEditViewControllerDelegate {
public:
    virtual ~ImageEditViewControllerDelegate() = default;
    virtual void imageEditVCDidEditWithProductImage(ImageEditViewController& editor, const QImage& image) = 0;
};
