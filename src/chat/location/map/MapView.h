#pragma once
#include "chat/location/geo/CoordinateRegion.h"
#include "chat/location/geo/MapRect.h"
#include "chat/location/map/MapAnnotation.h"
#include "chat/location/map/UserLocation.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class MapAnnotationView;
class MapCalloutView;
class MapTileSource;
class MapViewDelegate;
class PositionSource;

// The map of the location screens, our own slippy map on Qt: tiles in the
// z/x/y scheme from the tile server of the settings, or, with none set, a
// plain coordinate grid drawn by the view itself; pan by dragging, zoom with
// the wheel or a double click; annotations with their views and callouts;
// the user's position (a blue dot with its heading) from the position
// source; a compass and a scale. The map never turns: its camera heading is
// always 0 (north up).
//
// Coordinates are GCJ-02 degrees, projected with Web Mercator. Region
// changes, whether from a gesture or from code, are told to the delegate
// once each (will change, then did change when it settled). Main thread.
class MapView : public QWidget {
    Q_OBJECT
public:
    enum class UserTrackingMode { None, Follow, FollowWithHeading };

    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;

    // Not owned.
    void setDelegate(MapViewDelegate* delegate) { delegate_ = delegate; }
    MapViewDelegate* delegate() const { return delegate_; }

    // The tile server's address template ("" draws the grid); the settings'
    // one until this is called.
    void setTileUrlTemplate(const std::string& urlTemplate);
    bool drawsGrid() const;

    // --- the visible part
    LocationCoordinate2D centerCoordinate() const;
    void setCenterCoordinate(const LocationCoordinate2D& center, bool animated);
    double zoomLevel() const { return zoom_; }
    void setZoomLevel(double zoom, bool animated);
    CoordinateRegion region() const;
    // Shows at least the region, fitted to the view's shape.
    void setRegion(const CoordinateRegion& region, bool animated);
    MapRect visibleMapRect() const;
    void setVisibleMapRect(const MapRect& rect, bool animated);
    // The heading of the map's camera: always 0, the map keeps north up.
    double cameraHeading() const { return 0; }
    // Space kept free of the map's own marks (compass) at the top.
    void setTopMargin(double margin);
    double topMargin() const { return topMargin_; }
    bool showsCompass() const { return showsCompass_; }
    void setShowsCompass(bool on);
    bool showsScale() const { return showsScale_; }
    void setShowsScale(bool on);
    // Where the scale stands (bottom left unless a screen's own buttons are there).
    void setScaleCorner(Qt::Corner corner);

    QPointF convertCoordinate(const LocationCoordinate2D& coordinate) const;
    LocationCoordinate2D convertPoint(const QPointF& point) const;

    // --- the user's position
    bool showsUserLocation() const { return showsUserLocation_; }
    // Starts or stops the position source (made from the settings the first
    // time, unless one was given).
    void setShowsUserLocation(bool on);
    const UserLocation& userLocation() const { return userLocation_; }
    bool isLocationUnknown() const { return locationUnknown_; }
    UserTrackingMode userTrackingMode() const { return tracking_; }
    void setUserTrackingMode(UserTrackingMode mode, bool animated);
    // The source to use instead of the settings' one (the map owns it).
    void setPositionSource(PositionSource* source);
    PositionSource* positionSource() const { return source_; }

    // --- annotations
    const std::vector<MapAnnotationPtr>& annotations() const { return annotations_; }
    void addAnnotation(const MapAnnotationPtr& annotation);
    void addAnnotations(const std::vector<MapAnnotationPtr>& annotations);
    void removeAnnotation(const MapAnnotationPtr& annotation);
    void removeAnnotations(const std::vector<MapAnnotationPtr>& annotations);
    // The view showing the annotation, or nullptr.
    MapAnnotationView* viewForAnnotation(const MapAnnotationPtr& annotation) const;
    // A spare view of that identifier, or nullptr.
    MapAnnotationView* dequeueReusableAnnotationViewWithIdentifier(const QString& identifier);
    void selectAnnotation(const MapAnnotationPtr& annotation, bool animated);
    void deselectAnnotation(const MapAnnotationPtr& annotation, bool animated);
    const std::vector<MapAnnotationPtr>& selectedAnnotations() const { return selected_; }
    // Fits the region to show every given annotation.
    void showAnnotations(const std::vector<MapAnnotationPtr>& annotations, bool animated);
    // Puts every annotation's view where its coordinate now is (after an
    // annotation moved).
    void updateAnnotationPositions() { layoutAnnotations(); }
    MapCalloutView* calloutView() const { return callout_; }

    // --- overlays (the map has none of its own; a screen may clear them)
    void removeOverlays() {}

    // The map as drawn now, with its annotations, cut to `rect` (the view's
    // bounds when empty).
    QImage takeSnapshot(const QRectF& rect = QRectF()) const;

    // A region change in progress (begun, not yet settled).
    bool isChangingRegion() const { return changing_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void moveTo(const MapPoint& center, double zoom, bool animated, bool fromUser);
    void beginChange(bool animated);
    void settleChange(bool animated);
    void layoutAnnotations();
    void placeCallout();
    void onFix(const LocationCoordinate2D& coordinate, double heading);
    void onLocationFailure(const QString& error);
    MapAnnotationView* makeView(const MapAnnotationPtr& annotation);
    void recycle(MapAnnotationView* view);
    double clampZoom(double zoom) const;
    MapPoint clampCenter(const MapPoint& center, double zoom) const;
    void paintTiles(QPainter& painter);
    void paintGrid(QPainter& painter);
    void paintUserLocation(QPainter& painter);
    void paintCompass(QPainter& painter);
    void paintScale(QPainter& painter);
    void paintUnknownLocation(QPainter& painter);

    MapViewDelegate* delegate_ = nullptr;
    std::unique_ptr<MapTileSource> tiles_;
    MapPoint center_;
    double zoom_ = 12;
    double topMargin_ = 0;
    bool showsCompass_ = false;
    bool showsScale_ = false;
    Qt::Corner scaleCorner_ = Qt::BottomLeftCorner;

    bool showsUserLocation_ = false;
    UserLocation userLocation_;
    bool locationUnknown_ = false;
    UserTrackingMode tracking_ = UserTrackingMode::None;
    PositionSource* source_ = nullptr;

    std::vector<MapAnnotationPtr> annotations_;
    std::map<const MapAnnotation*, QPointer<MapAnnotationView>> views_;
    std::map<QString, std::vector<QPointer<MapAnnotationView>>> spare_;
    std::vector<MapAnnotationPtr> selected_;
    MapCalloutView* callout_ = nullptr;  // a child of the map

    bool changing_ = false;
    bool changeAnimated_ = false;
    uint64_t animation_ = 0;
    bool dragging_ = false;
    QPointF dragFrom_;
    MapPoint dragCenter_;
};
