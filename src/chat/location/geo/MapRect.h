#pragma once

// A point and a rectangle in map points: the Web Mercator plane of the maps,
// the whole world 2^28 points wide and high, x growing east from the
// antimeridian and y growing south from the northern edge.
struct MapPoint {
    double x = 0;
    double y = 0;
};

struct MapRect {
    MapPoint origin;
    double width = 0;
    double height = 0;

    MapPoint center() const { return {origin.x + width / 2, origin.y + height / 2}; }
};
