#pragma once
#include "chat/location/map/MapAnnotation.h"
#include "chat/location/map/UserLocation.h"

#include <QString>

class MapView;
class MapAnnotationView;

// What the map tells the screen over it. Main thread.
class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // A fix while the map shows the user's location.
    virtual void mapViewDidUpdateUserLocation(MapView& mapView, const UserLocation& location) {}
    // No position can be had; the map keeps trying while it shows the user.
    virtual void mapViewDidFailToLocateUser(MapView& mapView, const QString& error) {}
    // A change of the visible region begins (a pan, a zoom, a region set in
    // code) and has settled; changes made before the first settles are one.
    virtual void mapViewRegionWillChange(MapView& mapView, bool animated) {}
    virtual void mapViewRegionDidChange(MapView& mapView, bool animated) {}
    // The view for an annotation (dequeued or made); nullptr: a plain pin.
    virtual MapAnnotationView* mapViewViewForAnnotation(MapView& mapView, const MapAnnotationPtr& annotation) {
        return nullptr;
    }
};
