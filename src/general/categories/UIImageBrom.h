#pragma once
#include <QImage>

#include <string>

// Pictures of the application's artwork, loaded by resource name through
// the toolkit's image bundle (which chooses the scale variant and keeps the
// pictures). An image's scale (pixels per point) is its device pixel ratio.
class UIImageBrom {
public:
    UIImageBrom() = delete;

    // The named picture. A name with "@2x" or "@3x" is that file at that
    // scale; otherwise the variant for the screen's scale is preferred, then
    // the plain file (scale 1), then any other variant. A name without an
    // extension means ".png". An empty name gives a null image; a missing
    // picture gives a null image and an error in the log.
    static QImage imageWithName(const std::string& name);
};
