#pragma once
#include "im/platform/ImApplication.h"
#include "im/platform/ImImage.h"

#include <optional>
#include <string>
#include <vector>

// What the manager needs done with pictures, and what it needs to know of
// the screen for it: the screen's width and scale, decoding picture bytes,
// composing the tiled group head image, fitting a picture into a size and
// encoding JPEG. The manager's own is QtImGraphics (Qt GUI); tests may
// give it another.
class ImGraphics {
public:
    struct Tile {
        ImApplication::Rect rect;  // points
        ImImagePtr image;          // nothing: the tile stays white
    };

    virtual ~ImGraphics() = default;

    // The main screen's width in points and its scale (points to pixels).
    virtual double screenWidth() const = 0;
    virtual double screenScale() const = 0;
    // Picture bytes (JPEG, PNG, GIF) decoded at scale 1; nothing when they
    // are no picture.
    virtual ImImagePtr decode(const std::string& bytes) const = 0;
    // An opaque square canvas of `side` points filled white, rendered at
    // `scale`, with each tile's picture drawn scaled into its rectangle.
    virtual ImImagePtr compose(double side, double scale, const std::vector<Tile>& tiles) const = 0;
    // A canvas of width x height points at the screen's scale with the
    // picture drawn into it scaled by the smaller of the two ratios, centred;
    // the rest stays empty.
    virtual ImImagePtr scaleToSize(const ImImagePtr& image, double width, double height) const = 0;
    // JPEG bytes at `quality` (0 to 1); nothing when it cannot be encoded.
    virtual std::optional<std::string> jpegData(const ImImagePtr& image, double quality) const = 0;
};
