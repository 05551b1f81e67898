#pragma once
#include "chat/location/geo/LocationCoordinate2D.h"

#include <memory>
#include <string>

// Something the map shows at a point: a pin, a participant of a live share.
// The map asks its delegate for a view for each (or shows a plain pin).
class MapAnnotation {
public:
    virtual ~MapAnnotation() = default;
    virtual LocationCoordinate2D coordinate() const = 0;
    virtual std::string title() const { return {}; }
    virtual std::string subtitle() const { return {}; }
};

using MapAnnotationPtr = std::shared_ptr<MapAnnotation>;
