#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace toolkit {

// Pictures from bytes and back: JPEG, PNG and GIF (and whatever else Qt's
// image plugins read), through QImage. Decoding never throws; bytes that are
// no picture give a null image.
class ImageCodec {
public:
    static QImage decode(const QByteArray& bytes);
    static QImage decodeFile(const QString& path);
    // Every frame of an animated GIF with its delay in seconds (one frame for
    // still pictures, none for bytes that are no picture).
    struct Frame {
        QImage image;
        double delay = 0;
    };
    static std::vector<Frame> decodeFrames(const QByteArray& bytes);
    // "png", "jpeg", "gif", ... or empty.
    static QString format(const QByteArray& bytes);
    static bool isImage(const QByteArray& bytes);

    static QByteArray encodePng(const QImage& image);
    // quality 0..100
    static QByteArray encodeJpeg(const QImage& image, int quality = 80);

    // Smoothly scaled to exactly `size`, or to fit inside it keeping the
    // aspect ratio.
    static QImage scaled(const QImage& image, const QSize& size);
    static QImage scaledToFit(const QImage& image, const QSize& bounds);
};

}  // namespace toolkit
