#pragma once
#include <QImage>
#include <QRectF>

#include <string>

// What an image cell may ask of its chat screen when its picture is tapped:
// a full-size picture from a file or from an address, with the picture's
// place in the table. Both optional; the chat screens of this system take
// neither. Main thread.
class SingleChatImageCellDelegate {
public:
    virtual ~SingleChatImageCellDelegate() = default;

    virtual void openBigPhoto(const QImage& image, const QRectF& fromRect) {}
    virtual void openBigPhotoUrl(const std::string& url, const QRectF& fromRect) {}
};
