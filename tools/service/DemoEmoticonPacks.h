#pragma once
#include <string>
#include <tuple>
#include <vector>

class EmoticonEndpoints;

// The emoticon packs the stand-in program offers: a few packs of simple
// faces and shapes drawn here, each archived the way the service ships
// packs ("<pkgid>/" holding "index.xml" and one PNG a face) with a
// thumbnail for the catalogue.
class DemoEmoticonPacks {
public:
    DemoEmoticonPacks() = delete;

    // Side of the drawn images in pixels.
    static constexpr int kImageSize = 96;
    static constexpr int kThumbSize = 70;

    // Adds every pack to the catalogue of `endpoints`.
    static void addTo(EmoticonEndpoints& endpoints);

    // A zip archive of `entries` (name, bytes); a name ending in "/" is a
    // folder.
    static std::string zipArchive(const std::vector<std::pair<std::string, std::string>>& entries);
    // The pack index naming each face as (shortcut, tip, file).
    static std::string packIndex(const std::string& name,
                                 const std::vector<std::tuple<std::string, std::string, std::string>>& faces);
};
