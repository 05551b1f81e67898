/*
 * A mutable annotation that stores its coordinate, title and subtitle and returns them through
 * MapAnnotation's getters; the setters only assign the stored value and send no notification of
 * their own.
 */
#pragma once
#include "chat/location/map/MapAnnotation.h"

// A plain point with a title and a subtitle, as a pin shows it.
class PointAnnotation : public MapAnnotation {
public:
    // Made this way, the title and subtitle are empty and the coordinate is LocationCoordinate2D's
    // default.
    PointAnnotation() = default;
    PointAnnotation(const LocationCoordinate2D& coordinate, std::string title, std::string subtitle)
        : coordinate_(coordinate), title_(std::move(title)), subtitle_(std::move(subtitle)) {}

    LocationCoordinate2D coordinate() const override { return coordinate_; }
    void setCoordinate(const LocationCoordinate2D& coordinate) { coordinate_ = coordinate; }
    std::string title() const override { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    std::string subtitle() const override { return subtitle_; }
    void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }

private:
    LocationCoordinate2D coordinate_;
    std::string title_;
    std::string subtitle_;
};
