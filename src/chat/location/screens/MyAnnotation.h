#pragma once
#include "chat/location/map/MapAnnotation.h"

#include <string>

// One participant of a live location share on the share screen's map: its
// position (GCJ-02, moved as positions come), the participant's bare jid as
// identifier and user id, and its heading already reduced by the map's own
// rotation.
class MyAnnotation : public MapAnnotation {
public:
    static constexpr const char* kTitle = "当前位置";
    static constexpr const char* kSubtitle = "我的子标题";

    MyAnnotation(const LocationCoordinate2D& coordinate, std::string title, std::string subtitle)
        : coordinate_(coordinate), title_(std::move(title)), subtitle_(std::move(subtitle)) {}
    // initWithCoordinates:title:subTitle: as every participant is made.
    static std::shared_ptr<MyAnnotation> initWithCoordinates(const LocationCoordinate2D& coordinate) {
        return std::make_shared<MyAnnotation>(coordinate, kTitle, kSubtitle);
    }

    LocationCoordinate2D coordinate() const override { return coordinate_; }
    void setCoordinate(const LocationCoordinate2D& coordinate) { coordinate_ = coordinate; }
    std::string title() const override { return title_; }
    std::string subtitle() const override { return subtitle_; }

    std::string identifier;
    std::string userId;
    double headingDirection = 0;

private:
    LocationCoordinate2D coordinate_;
    std::string title_;
    std::string subtitle_;
};
