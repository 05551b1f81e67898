#pragma once
#include <QImage>

#include <string>

// Pictures of the application's artwork, loaded by resource name. An image's
// scale (pixels per point) is its device pixel ratio.
class UIImageBrom {
public:
    UIImageBrom() = delete;

    // The named picture, cached after the first load. A name with "@2x" or
    // "@3x" is that file at that scale; otherwise the variant for the
    // screen's scale is preferred, then the plain file (scale 1), then any
    // other variant. A name without an extension means ".png". A missing
    // picture gives a null image and a warning in the log.
    static QImage imageWithName(const std::string& name);

    // The folder holding the artwork; an empty path goes back to the
    // default (ZARVO_RESOURCES/images when that variable is set, else the
    // source tree's resources/images). Changing it empties the cache.
    static void setBundlePath(const std::string& path);
    static std::string bundlePath();
};
