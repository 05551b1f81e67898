#pragma once
#include "im/platform/ImImage.h"

#include <memory>
#include <string>

class QImage;

// A picture decoded from bytes (JPEG, PNG, GIF, BMP) or a file: the head
// images the manager fetches, stores and hands to the screens. Pixels are
// kept as they are; the size in points is the size in pixels divided by the
// scale it was made with.
class ImBitmap : public ImImage {
public:
    // Nothing when the bytes (or the file) hold no picture.
    static std::shared_ptr<const ImBitmap> fromData(const std::string& bytes, double scale = 1);
    static std::shared_ptr<const ImBitmap> fromFile(const std::string& path, double scale = 1);

    double width() const override;
    double height() const override;
    int pixelWidth() const;
    int pixelHeight() const;
    // The pixels, with the scale as their device pixel ratio.
    QImage image() const;

    // The picture drawn into a `side` x `side` canvas (white where the
    // picture does not reach), scaled by the smaller of the two ratios and
    // centred, encoded as JPEG at full quality.
    std::string fittedJpeg(int side) const;

    // The bytes a head-image thumbnail is stored as: unchanged when they are
    // no picture or one at most `side` pixels wide, else fittedJpeg(side).
    static std::string thumbnailBytes(const std::string& bytes, int side);

    struct Pixels;
    explicit ImBitmap(std::shared_ptr<const Pixels> pixels, double scale);

private:
    std::shared_ptr<const Pixels> pixels_;
    double scale_ = 1;
};
