#pragma once
#include "chat/location/map/MapAnnotation.h"

#include <string>

// A plain place record for the map: coordinate, title, sub-title and an
// address (url). No screen of this program places one yet.
class PlaceAnnotation : public MapAnnotation {
public:
    LocationCoordinate2D coordinate() const override { return coordinate_; }
    void setCoordinate(const LocationCoordinate2D& coordinate) { coordinate_ = coordinate; }
    std::string title() const override { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    const std::string& subTitle() const { return subTitle_; }
    void setSubTitle(const std::string& subTitle) { subTitle_ = subTitle; }
    std::string subtitle() const override { return subTitle_; }
    const std::string& url() const { return url_; }
    void setUrl(const std::string& url) { url_ = url; }

private:
    std::string title_;
    std::string subTitle_;
    std::string url_;
    LocationCoordinate2D coordinate_;
};
