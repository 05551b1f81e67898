#pragma once
#include <memory>

// An image as the IM manager hands it around (default head images). The
// screen layer wraps its own images in it; the manager only keeps them.
class ImImage {
public:
    virtual ~ImImage() = default;
    // Size in points.
    virtual double width() const = 0;
    virtual double height() const = 0;
};

using ImImagePtr = std::shared_ptr<const ImImage>;
