/*
 * Wraps Qt's image reader and writer around in-memory buffers. Decoding goes through QBuffer and
 * QImageReader, encoding through QImage::save into a QByteArray, and scaling through
 * QImage::scaled with smooth filtering. Empty input and failed reads give an empty or null result.
 */
#include "toolkit/drawing/ImageCodec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace toolkit {

QImage ImageCodec::decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Auto-transform applies the orientation stored in the file, so photos come out upright;
    // decodeFrames does not set it.
    reader.setAutoTransform(true);
    return reader.read();
}

QImage ImageCodec::decodeFile(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

std::vector<ImageCodec::Frame> ImageCodec::decodeFrames(const QByteArray& bytes) {
    std::vector<Frame> frames;
    if (bytes.isEmpty()) return frames;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    for (;;) {
        QImage img = reader.read();
        if (img.isNull()) break;
        // nextImageDelay is in milliseconds, so 100 becomes 0.1 seconds.
        frames.push_back({img, reader.nextImageDelay() / 1000.0});
        // A format without animation stops after one frame; an animation stops when the reader has
        // no more frames.
        if (!reader.supportsAnimation() || !reader.canRead()) break;
    }
    return frames;
}

QString ImageCodec::format(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // imageFormat reads the header and returns the name of the format a plugin recognises, or
    // empty when none does.
    return QString::fromLatin1(QImageReader::imageFormat(&buffer));
}

bool ImageCodec::isImage(const QByteArray& bytes) {
    // The whole picture is decoded just to answer, so this costs as much as decode.
    return !decode(bytes).isNull();
}

QByteArray ImageCodec::encodePng(const QImage& image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

QByteArray ImageCodec::encodeJpeg(const QImage& image, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // A quality outside 0..100 is clamped, so 150 becomes 100.
    image.save(&buffer, "JPEG", std::clamp(quality, 0, 100));
    return out;
}

QImage ImageCodec::scaled(const QImage& image, const QSize& size) {
    // A null image or an empty target size gives a null image instead of being scaled.
    if (image.isNull() || size.isEmpty()) return {};
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ImageCodec::scaledToFit(const QImage& image, const QSize& bounds) {
    if (image.isNull() || bounds.isEmpty()) return {};
    return image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace toolkit
