/*
 * Implements a widget that draws a north-up slippy map as a Web Mercator view: a centre in map
 * points (`center_`) and a fractional zoom (`zoom_`) decide the visible rect, and both conversion
 * methods and every painter derive from them. Programmatic setters, drags, wheel turns and double
 * clicks all change the view through `moveTo` or in place, bracketing each change with
 * `beginChange` and `settleChange` so the delegate hears one will-change/did-change pair.
 * Annotations own their views through `views_`, and removed views go into a reuse pool keyed by
 * identifier. Each change of centre or zoom is followed by `layoutAnnotations`, which places the
 * views and the callout, and then by a repaint.
 */
#include "chat/location/map/MapView.h"

#include "chat/location/geo/WebMercator.h"
#include "chat/location/map/MapAnnotationView.h"
#include "chat/location/map/MapCalloutView.h"
#include "chat/location/map/MapTileSource.h"
#include "chat/location/map/MapViewDelegate.h"
#include "chat/location/map/PinAnnotationView.h"
#include "chat/location/platform/LocationSettings.h"
#include "chat/location/position/PositionSource.h"

#include "toolkit/core/Animator.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/WidgetSnapshot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Duration handed to the Animator for animated moves; the same amount is also the quiet time after
// the last wheel notch.
constexpr double kAnimation = 0.3;
// Key under which the pending settle call is posted, so a newer one can cancel an older one and
// only one is ever queued.
constexpr const char* kSettleKey = "map-settle";
// Distance in view points the pointer must travel before a press turns into a pan; shorter moves
// stay a tap.
constexpr double kDragSlop = 3;

// One candidate spacing for the coordinate grid, with the number of decimals its labels need so
// adjacent lines never print the same text.
struct MapGridStep {
    double degrees;
    int decimals;
};

// Grid steps from coarse to fine, with the decimals their labels need.
constexpr MapGridStep kGridSteps[] = {{10, 0},    {5, 0},      {2, 0},      {1, 0},     {0.5, 1},
                                      {0.2, 1},   {0.1, 1},    {0.05, 2},   {0.02, 2},  {0.01, 2},
                                      {0.005, 3}, {0.002, 3},  {0.001, 3},  {0.0005, 4}, {0.0002, 4},
                                      {0.0001, 4}, {0.00005, 5}, {0.00002, 5}, {0.00001, 5}};

// Formats a grid value as its magnitude plus a hemisphere letter; zero counts as N or E. For
// example, -0.5 with 1 decimal gives "0.5°W".
QString gridLabel(double value, int decimals, bool latitude) {
    const QString hemisphere = latitude ? (value >= 0 ? "N" : "S") : (value >= 0 ? "E" : "W");
    return QString::number(std::abs(value), 'f', decimals) + QString::fromUtf8("°") + hemisphere;
}

}  // namespace

// Starts at a fixed coordinate at the default zoom, and with the tile template from the settings.
MapView::MapView(QWidget* parent) : QWidget(parent) {
    setObjectName("mapView");
    // The paint event fills the whole rect with the grid background first, so Qt need not clear
    // the widget beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    center_ = WebMercator::mapPointForCoordinate({39.9087, 116.3975});
    setTileUrlTemplate(LocationSettings::tileUrlTemplate());
}

// Pending settle calls and running animations capture `this`, so they must be dropped before the
// widget goes away.
MapView::~MapView() {
    toolkit::DelayedCalls::cancelAll(this);
    toolkit::Animator::cancelAll(this);
}

// Replaces the whole tile source, dropping the previous one and any tiles it held; each tile that
// arrives later only schedules a repaint.
void MapView::setTileUrlTemplate(const std::string& urlTemplate) {
    tiles_ = std::make_unique<MapTileSource>(urlTemplate);
    tiles_->setOnLoaded([this] { update(); });
    update();
}

// With no tile server, the grid painted under the tiles is the only map shown.
bool MapView::drawsGrid() const { return !tiles_->hasServer(); }

// --- the visible part

LocationCoordinate2D MapView::centerCoordinate() const { return WebMercator::coordinateForMapPoint(center_); }

// Keeps the current zoom, and clears user tracking because it passes `fromUser` as false.
void MapView::setCenterCoordinate(const LocationCoordinate2D& center, bool animated) {
    moveTo(WebMercator::mapPointForCoordinate(center), zoom_, animated, false);
}

void MapView::setZoomLevel(double zoom, bool animated) { moveTo(center_, zoom, animated, false); }

// Map y grows southward, so the rect origin is the north-west corner and subtracting the south
// latitude from the north one gives a positive latitude delta.
CoordinateRegion MapView::region() const {
    const MapRect rect = visibleMapRect();
    const LocationCoordinate2D northWest = WebMercator::coordinateForMapPoint(rect.origin);
    const LocationCoordinate2D southEast =
        WebMercator::coordinateForMapPoint({rect.origin.x + rect.width, rect.origin.y + rect.height});
    CoordinateRegion region;
    region.center = centerCoordinate();
    region.latitudeDelta = northWest.latitude - southEast.latitude;
    region.longitudeDelta = southEast.longitude - northWest.longitude;
    return region;
}

// Mercator stretches latitude, so the midpoint of the projected corners is not the projected
// centre; the rect takes its size from the corners and is then re-centred on the true centre.
void MapView::setRegion(const CoordinateRegion& region, bool animated) {
    const LocationCoordinate2D& c = region.center;
    const MapPoint northWest = WebMercator::mapPointForCoordinate(
        {c.latitude + region.latitudeDelta / 2, c.longitude - region.longitudeDelta / 2});
    const MapPoint southEast = WebMercator::mapPointForCoordinate(
        {c.latitude - region.latitudeDelta / 2, c.longitude + region.longitudeDelta / 2});
    MapRect rect{northWest, southEast.x - northWest.x, southEast.y - northWest.y};
    const MapPoint center = WebMercator::mapPointForCoordinate(c);
    rect.origin = {center.x - rect.width / 2, center.y - rect.height / 2};
    setVisibleMapRect(rect, animated);
}

// Width and height are at least 1 point, so a widget that has not been laid out still gives a
// non-empty rect and finite math.
MapRect MapView::visibleMapRect() const {
    const double mpp = WebMercator::mapPointsPerPoint(zoom_);
    const double w = std::max(1, width()) * mpp;
    const double h = std::max(1, height()) * mpp;
    return {{center_.x - w / 2, center_.y - h / 2}, w, h};
}

// Takes the larger of the two map-points-per-point ratios so the whole rect fits; the other axis
// shows extra map, which is why `setRegion` shows "at least" the region.
void MapView::setVisibleMapRect(const MapRect& rect, bool animated) {
    const double mpp = std::max(rect.width / std::max(1, width()), rect.height / std::max(1, height()));
    moveTo(rect.center(), WebMercator::zoomForMapPointsPerPoint(mpp), animated, false);
}

void MapView::setTopMargin(double margin) {
    topMargin_ = margin;
    update();
}

void MapView::setShowsCompass(bool on) {
    showsCompass_ = on;
    update();
}

void MapView::setShowsScale(bool on) {
    showsScale_ = on;
    update();
}

void MapView::setScaleCorner(Qt::Corner corner) {
    scaleCorner_ = corner;
    update();
}

// Projects the coordinate and offsets it from the centre in view points. For example, the centre
// coordinate maps to (width/2, height/2). `convertPoint` is the exact inverse at the same zoom.
QPointF MapView::convertCoordinate(const LocationCoordinate2D& coordinate) const {
    const MapPoint p = WebMercator::mapPointForCoordinate(coordinate);
    const double mpp = WebMercator::mapPointsPerPoint(zoom_);
    return {(p.x - center_.x) / mpp + width() / 2.0, (p.y - center_.y) / mpp + height() / 2.0};
}

LocationCoordinate2D MapView::convertPoint(const QPointF& point) const {
    const double mpp = WebMercator::mapPointsPerPoint(zoom_);
    return WebMercator::coordinateForMapPoint(
        {center_.x + (point.x() - width() / 2.0) * mpp, center_.y + (point.y() - height() / 2.0) * mpp});
}

// A NaN or infinite zoom, as a degenerate fitted rect could give, keeps the current zoom instead
// of landing on a bound.
double MapView::clampZoom(double zoom) const {
    if (!std::isfinite(zoom)) return zoom_;
    return std::clamp(zoom, WebMercator::kMinZoom, WebMercator::kMaxZoom);
}

// Keeps the centre inside the projected world square on both axes; the zoom argument plays no part
// here.
MapPoint MapView::clampCenter(const MapPoint& center, double) const {
    const double world = WebMercator::kWorldSize;
    return {std::clamp(center.x, 0.0, world), std::clamp(center.y, 0.0, world)};
}

// Every programmatic or animated view change passes through here. Target and zoom are clamped
// first, and any running animation is stopped before a new change begins; if that change was still
// open, `beginChange` merges into it.
void MapView::moveTo(const MapPoint& target, double zoom, bool animated, bool fromUser) {
    if (!fromUser) {
        // A region set in code ends following the user, as a pan does.
        tracking_ = UserTrackingMode::None;
    }
    const MapPoint to = clampCenter(target, zoom);
    const double toZoom = clampZoom(zoom);
    toolkit::Animator::cancel(animation_);
    animation_ = 0;
    beginChange(animated);
    // A hidden widget has nothing to animate on screen, so it jumps straight to the target just as
    // a non-animated call does.
    if (!animated || !isVisible()) {
        center_ = to;
        zoom_ = toZoom;
        layoutAnnotations();
        update();
        // Settles once the caller's turn is over: changes made meanwhile are one.
        toolkit::DelayedCalls::cancel(this, kSettleKey);
        toolkit::DelayedCalls::after(this, 0, [this, animated] { settleChange(animated); }, kSettleKey);
        return;
    }
    // An animated move settles from its completion callback, so a settle queued by an earlier
    // instant move must not fire in the middle of the animation.
    toolkit::DelayedCalls::cancel(this, kSettleKey);
    const MapPoint from = center_;
    const double fromZoom = zoom_;
    // Interpolates centre and zoom linearly against the eased progress `t`. Because zoom is
    // logarithmic, the scale itself changes geometrically over the animation.
    animation_ = toolkit::Animator::animate(
        this, kAnimation, toolkit::Animator::Curve::EaseInOut,
        [this, from, to, fromZoom, toZoom](double t) {
            zoom_ = fromZoom + (toZoom - fromZoom) * t;
            center_ = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
            layoutAnnotations();
            update();
        },
        [this](bool finished) {
            // A cancelled animation does not settle; the move that cancelled it has already joined
            // the open change and settles it later.
            if (finished) settleChange(true);
        });
}

// Opens a change, or joins the one already open; if any part of the change is animated, the whole
// change is reported as animated. The delegate hears will-change only when the change first opens.
void MapView::beginChange(bool animated) {
    changeAnimated_ = changing_ ? (changeAnimated_ || animated) : animated;
    if (changing_) return;
    changing_ = true;
    if (delegate_) delegate_->mapViewRegionWillChange(*this, animated);
}

// Does nothing when no change is open, so a duplicate settle stays silent; the flag reported comes
// from `changeAnimated_` and not from the argument.
void MapView::settleChange(bool) {
    if (!changing_) return;
    changing_ = false;
    if (delegate_) delegate_->mapViewRegionDidChange(*this, changeAnimated_);
}

// --- the user's position

void MapView::setPositionSource(PositionSource* source) {
    // The old source is stopped and scheduled for deletion because the map owns it. The new source
    // is reparented to the map, and it starts only if the user location is showing now.
    if (source_ == source) return;
    const bool running = showsUserLocation_;
    if (source_) {
        source_->stopUpdates();
        source_->deleteLater();
    }
    source_ = source;
    if (!source_) return;
    source_->setParent(this);
    source_->setHandlers([this](const PositionSource::Fix& fix) { onFix(fix.coordinate, fix.heading); },
                         [this](const QString& error) { onLocationFailure(error); });
    if (running) source_->startUpdates();
}

// The first time this is turned on with no source, one is created from the settings; stopping
// keeps the source for the next start.
void MapView::setShowsUserLocation(bool on) {
    if (showsUserLocation_ == on) return;
    showsUserLocation_ = on;
    if (on) {
        if (!source_) setPositionSource(PositionSource::create(this));
        source_->startUpdates();
    } else if (source_) {
        source_->stopUpdates();
    }
    update();
}

// Passes `fromUser` as true, because otherwise `moveTo` would reset the tracking mode that was
// just set.
void MapView::setUserTrackingMode(UserTrackingMode mode, bool animated) {
    tracking_ = mode;
    if (mode != UserTrackingMode::None && userLocation_.hasFix) {
        moveTo(WebMercator::mapPointForCoordinate(userLocation_.coordinate), zoom_, animated, true);
    }
}

// Fixes that come in after showing stops are dropped. While tracking, the map recentres without
// animation on every fix and keeps the tracking mode.
void MapView::onFix(const LocationCoordinate2D& coordinate, double heading) {
    if (!showsUserLocation_) return;
    userLocation_.coordinate = coordinate;
    userLocation_.hasFix = true;
    userLocation_.heading = heading;
    locationUnknown_ = false;
    if (tracking_ != UserTrackingMode::None) {
        moveTo(WebMercator::mapPointForCoordinate(coordinate), zoom_, false, true);
    }
    update();
    if (delegate_) delegate_->mapViewDidUpdateUserLocation(*this, userLocation_);
}

// Only sets the flag that puts up the "location unknown" chip; the last fix and its dot stay as
// they are.
void MapView::onLocationFailure(const QString& error) {
    if (!showsUserLocation_) return;
    locationUnknown_ = true;
    update();
    if (delegate_) delegate_->mapViewDidFailToLocateUser(*this, error);
}

// --- annotations

MapAnnotationView* MapView::makeView(const MapAnnotationPtr& annotation) {
    MapAnnotationView* view = delegate_ ? delegate_->mapViewViewForAnnotation(*this, annotation) : nullptr;
    if (!view) {
        view = dequeueReusableAnnotationViewWithIdentifier("mapDefaultPin");
        if (!view) view = new PinAnnotationView(annotation, "mapDefaultPin", this);
        view->setCanShowCallout(true);
    }
    // A view the screen kept may sit among the spare ones.
    auto& spare = spare_[view->reuseIdentifier()];
    spare.erase(std::remove(spare.begin(), spare.end(), QPointer<MapAnnotationView>(view)), spare.end());
    view->setAnnotation(annotation);
    view->setParent(this);
    // The handler holds the annotation weakly, so a view waiting in the pool never keeps a removed
    // annotation alive.
    view->setTapHandler([this, weak = std::weak_ptr<MapAnnotation>(annotation)] {
        if (auto a = weak.lock()) selectAnnotation(a, true);
    });
    return view;
}

// Pooled entries are QPointers, so views deleted elsewhere appear as null; they are thrown away
// until a live view turns up or the pool is empty.
MapAnnotationView* MapView::dequeueReusableAnnotationViewWithIdentifier(const QString& identifier) {
    auto found = spare_.find(identifier);
    if (found == spare_.end()) return nullptr;
    while (!found->second.empty()) {
        QPointer<MapAnnotationView> view = found->second.back();
        found->second.pop_back();
        if (view) return view;
    }
    return nullptr;
}

// Hides and resets the view, then pools it under its reuse identifier; the map still parents it,
// so it stays alive for reuse.
void MapView::recycle(MapAnnotationView* view) {
    if (!view) return;
    view->hide();
    view->setSelected(false, false);
    view->setAnnotation(nullptr);
    spare_[view->reuseIdentifier()].push_back(view);
}

void MapView::addAnnotation(const MapAnnotationPtr& annotation) {
    // Null and already-added annotations are ignored; `views_` is keyed by the raw pointer while
    // `annotations_` keeps the shared owner.
    if (!annotation || views_.count(annotation.get())) return;
    annotations_.push_back(annotation);
    MapAnnotationView* view = makeView(annotation);
    views_[annotation.get()] = view;
    view->show();
    view->raise();
    // The new view was raised above the callout, so the callout is raised again to stay on top.
    if (callout_) callout_->raise();
    layoutAnnotations();
    view->didAddToMap(true);
}

void MapView::addAnnotations(const std::vector<MapAnnotationPtr>& annotations) {
    for (const auto& a : annotations) addAnnotation(a);
}

void MapView::removeAnnotation(const MapAnnotationPtr& annotation) {
    if (!annotation) return;
    auto it = std::find(annotations_.begin(), annotations_.end(), annotation);
    if (it == annotations_.end()) return;
    // Deselecting first, while the view is still mapped, resets the view and hides the callout.
    if (std::find(selected_.begin(), selected_.end(), annotation) != selected_.end()) {
        deselectAnnotation(annotation, false);
    }
    annotations_.erase(it);
    auto view = views_.find(annotation.get());
    if (view != views_.end()) {
        recycle(view->second);
        views_.erase(view);
    }
}

void MapView::removeAnnotations(const std::vector<MapAnnotationPtr>& annotations) {
    // The argument may be the map's own `annotations()` vector, which `removeAnnotation` erases
    // from, so the loop walks a copy.
    const std::vector<MapAnnotationPtr> copy = annotations;
    for (const auto& a : copy) removeAnnotation(a);
}

MapAnnotationView* MapView::viewForAnnotation(const MapAnnotationPtr& annotation) const {
    auto found = views_.find(annotation.get());
    return found == views_.end() ? nullptr : found->second.data();
}

void MapView::selectAnnotation(const MapAnnotationPtr& annotation, bool animated) {
    if (!annotation || !views_.count(annotation.get())) return;
    // Selection holds at most one annotation. The loop runs over a copy because
    // `deselectAnnotation` erases from `selected_`, and re-selecting the current one does not
    // deselect it.
    for (const auto& other : std::vector<MapAnnotationPtr>(selected_)) {
        if (other != annotation) deselectAnnotation(other, false);
    }
    selected_ = {annotation};
    MapAnnotationView* view = viewForAnnotation(annotation);
    view->setSelected(true, animated);
    const QString title = QString::fromStdString(annotation->title());
    // Without a callout-capable view or a title, no callout appears; any callout for a previous
    // selection was already hidden by the deselect above.
    if (view->canShowCallout() && !title.isEmpty()) {
        if (!callout_) callout_ = new MapCalloutView(this);
        callout_->setTexts(title, QString::fromStdString(annotation->subtitle()));
        callout_->show();
        callout_->raise();
        placeCallout();
    }
}

// Hides the callout whatever annotation it showed, since only one can be selected.
void MapView::deselectAnnotation(const MapAnnotationPtr& annotation, bool animated) {
    auto it = std::find(selected_.begin(), selected_.end(), annotation);
    if (it == selected_.end()) return;
    selected_.erase(it);
    if (MapAnnotationView* view = viewForAnnotation(annotation)) view->setSelected(false, animated);
    if (callout_) callout_->hide();
}

// Computes the bounding box of the projected points, then picks a zoom and centre that fit it
// inside the padded area.
void MapView::showAnnotations(const std::vector<MapAnnotationPtr>& annotations, bool animated) {
    if (annotations.empty()) return;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& a : annotations) {
        const MapPoint p = WebMercator::mapPointForCoordinate(a->coordinate());
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // Room around the points for the markers, which stand above them.
    const double padTop = topMargin_ + 100;
    const double padBottom = 40;
    const double padSide = 70;
    const double usableW = std::max(40.0, width() - 2 * padSide);
    const double usableH = std::max(40.0, height() - padTop - padBottom);
    // A single point, or points that all coincide, have no extent to fit and get zoom 16; fitted
    // zooms are capped at 17 so close points do not zoom in too far.
    double zoom = 16;
    if (maxX > minX || maxY > minY) {
        const double mpp = std::max((maxX - minX) / usableW, (maxY - minY) / usableH);
        zoom = std::min(17.0, WebMercator::zoomForMapPointsPerPoint(mpp));
    }
    zoom = clampZoom(zoom);
    const double mpp = WebMercator::mapPointsPerPoint(zoom);
    // The top padding is larger, so the centre moves north by half the difference. With a top
    // margin of 0 that is (100 − 40) / 2 = 30 points, which puts the points' midpoint 30 points
    // below the middle of the view.
    const MapPoint center{(minX + maxX) / 2, (minY + maxY) / 2 - (padTop - padBottom) / 2 * mpp};
    moveTo(center, zoom, animated, false);
}

// Each view's content bounds are relative to its anchor, so translating them to the projected
// coordinate puts the anchor on the spot.
void MapView::layoutAnnotations() {
    for (const auto& annotation : annotations_) {
        MapAnnotationView* view = viewForAnnotation(annotation);
        if (!view) continue;
        const QPointF at = convertCoordinate(annotation->coordinate());
        toolkit::setFrame(view, view->contentBounds().translated(at));
    }
    placeCallout();
}

void MapView::placeCallout() {
    // Only a visible callout for a selection that still has a view is moved.
    if (!callout_ || !callout_->isVisible() || selected_.empty()) return;
    MapAnnotationView* view = viewForAnnotation(selected_.front());
    if (!view) return;
    // The callout is centred horizontally on the anchor, with its bottom edge 2 points above it.
    const QPointF anchor = convertCoordinate(selected_.front()->coordinate()) + view->calloutAnchor();
    callout_->move(static_cast<int>(std::lround(anchor.x() - callout_->width() / 2.0)),
                   static_cast<int>(std::lround(anchor.y() - callout_->height() - 2)));
}

QImage MapView::takeSnapshot(const QRectF& rect) const {
    // An empty rect grabs the whole widget; otherwise the rect is turned into pixels first. The
    // cast is needed because grabbing takes a non-const widget.
    const QRect area = rect.isEmpty() ? this->rect() : toolkit::pixelRect(rect);
    return toolkit::WidgetSnapshot::grab(const_cast<MapView*>(this), area).toImage();
}

// --- gestures

void MapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    dragFrom_ = event->position();
    // Only the press point and the centre are recorded here; the pan begins in `mouseMoveEvent`
    // once the slop is passed.
    dragCenter_ = center_;
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const QPointF delta = event->position() - dragFrom_;
    // If a change is already open, for example from a wheel turn, the slop is skipped and the drag
    // pans at once.
    if (!changing_ && std::hypot(delta.x(), delta.y()) < kDragSlop) return;
    if (!changing_) {
        tracking_ = UserTrackingMode::None;
        toolkit::Animator::cancel(animation_);
        beginChange(false);
    }
    const double mpp = WebMercator::mapPointsPerPoint(zoom_);
    // Each move pans from the centre at press time by the whole offset, so errors do not add up
    // across move events.
    center_ = clampCenter({dragCenter_.x - delta.x() * mpp, dragCenter_.y - delta.y() * mpp}, zoom_);
    layoutAnnotations();
    update();
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    const QPointF delta = event->position() - dragFrom_;
    // A drag settles its change; a press that never passed the slop counts as a tap on the map.
    if (changing_ && std::hypot(delta.x(), delta.y()) >= kDragSlop) {
        settleChange(false);
    } else if (!selected_.empty()) {
        // A tap on the map itself closes the callout.
        deselectAnnotation(selected_.front(), true);
    }
}

// Zooms in one level around the pointer. If the pointer is at the view centre, the new centre is
// exactly the point under it.
void MapView::mouseDoubleClickEvent(QMouseEvent* event) {
    const LocationCoordinate2D at = convertPoint(event->position());
    const double zoom = clampZoom(zoom_ + 1);
    // The point under the pointer stays where it is.
    const double mpp = WebMercator::mapPointsPerPoint(zoom);
    const MapPoint p = WebMercator::mapPointForCoordinate(at);
    tracking_ = UserTrackingMode::None;
    moveTo({p.x - (event->position().x() - width() / 2.0) * mpp, p.y - (event->position().y() - height() / 2.0) * mpp},
           zoom, true, true);
}

void MapView::wheelEvent(QWheelEvent* event) {
    // One standard wheel notch is 120 units and changes the zoom by 0.5; a zero vertical delta,
    // such as a purely horizontal scroll, is ignored.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    const QPointF at = event->position();
    const MapPoint p = WebMercator::mapPointForCoordinate(convertPoint(at));
    const double zoom = clampZoom(zoom_ + steps * 0.5);
    const double mpp = WebMercator::mapPointsPerPoint(zoom);
    tracking_ = UserTrackingMode::None;
    toolkit::Animator::cancel(animation_);
    beginChange(false);
    // Recentres so that the map point under the pointer stays under the pointer at the new zoom.
    center_ = clampCenter({p.x - (at.x() - width() / 2.0) * mpp, p.y - (at.y() - height() / 2.0) * mpp}, zoom);
    zoom_ = zoom;
    layoutAnnotations();
    update();
    // A turn of the wheel is one change once it rests.
    toolkit::DelayedCalls::cancel(this, kSettleKey);
    toolkit::DelayedCalls::after(this, 0.3, [this] { settleChange(false); }, kSettleKey);
    event->accept();
}

void MapView::resizeEvent(QResizeEvent*) { layoutAnnotations(); }

// --- drawing

void MapView::paintEvent(QPaintEvent*) {
    // Order matters: the grid fills the background and tiles cover it, then the dot, the scale and
    // the compass are drawn, with the unknown-location chip last on top.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintGrid(p);
    if (!drawsGrid()) paintTiles(p);
    if (showsUserLocation_) paintUserLocation(p);
    if (showsScale_) paintScale(p);
    if (showsCompass_) paintCompass(p);
    if (showsUserLocation_ && locationUnknown_) paintUnknownLocation(p);
}

void MapView::paintTiles(QPainter& p) {
    // Uses the integer tile level nearest the zoom and scales tiles to it. For example, at zoom
    // 12.4 the level-12 tiles, 4096 per side, are drawn `side` points wide.
    const int tileZoom = static_cast<int>(std::clamp(std::round(zoom_), 0.0, WebMercator::kMaxZoom));
    const double tiles = std::pow(2.0, tileZoom);
    const double tileMapPoints = WebMercator::kWorldSize / tiles;
    const double mpp = WebMercator::mapPointsPerPoint(zoom_);
    const double side = tileMapPoints / mpp;
    const MapRect visible = visibleMapRect();
    // Column indices are left unbounded so the world repeats sideways; rows are clamped because
    // there is nothing above or below the world.
    const int x0 = static_cast<int>(std::floor(visible.origin.x / tileMapPoints));
    const int x1 = static_cast<int>(std::floor((visible.origin.x + visible.width) / tileMapPoints));
    const int y0 = std::max(0, static_cast<int>(std::floor(visible.origin.y / tileMapPoints)));
    const int y1 = std::min(static_cast<int>(tiles) - 1,
                            static_cast<int>(std::floor((visible.origin.y + visible.height) / tileMapPoints)));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int ty = y0; ty <= y1; ++ty) {
        for (int tx = x0; tx <= x1; ++tx) {
            // Folds any column into the range 0 to tiles−1, negatives included. At level 12,
            // column −1 becomes 4095.
            const int wrapped = ((tx % static_cast<int>(tiles)) + static_cast<int>(tiles)) % static_cast<int>(tiles);
            const QImage image = tiles_->tile(tileZoom, wrapped, ty);
            // Tiles that are not loaded yet are skipped and the grid shows through; each one that
            // arrives triggers a repaint.
            if (image.isNull()) continue;
            const QRectF target((tx * tileMapPoints - visible.origin.x) / mpp, (ty * tileMapPoints - visible.origin.y) / mpp,
                                side, side);
            p.drawImage(target, image);
        }
    }
}

void MapView::paintGrid(QPainter& p) {
    // Always fills the background, even when tiles will cover it, so gaps between tiles have a
    // colour.
    p.fillRect(rect(), QColor(0xF2, 0xEF, 0xE9));
    const double mpp = WebMercator::mapPointsPerPoint(zoom_);
    const double pointsPerDegree = WebMercator::kWorldSize / 360.0 / mpp;
    MapGridStep step = kGridSteps[0];
    // Keeps the finest step whose lines stay at least 70 points apart, and stops at the first step
    // that is too fine. With 20 points per degree, 10° and 5° pass but 2° gives 40 points, so 5°
    // is used; if even 10° is too fine, 10° still stays.
    for (const MapGridStep& candidate : kGridSteps) {
        if (candidate.degrees * pointsPerDegree < 70) break;
        step = candidate;
    }
    const LocationCoordinate2D northWest = convertPoint({0, 0});
    const LocationCoordinate2D southEast = convertPoint({static_cast<double>(width()), static_cast<double>(height())});
    const QFont font = toolkit::Fonts::systemFont(10);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const QColor line(0xD3, 0xCD, 0xC0);
    const QColor label(0x8A, 0x84, 0x76);
    // Longitude labels sit just below the top margin, in the band used by the compass row.
    const double labelTop = topMargin_ + 22;
    for (double lon = std::ceil(northWest.longitude / step.degrees) * step.degrees; lon <= southEast.longitude;
         lon += step.degrees) {
        const double x = convertCoordinate({northWest.latitude, lon}).x();
        p.setPen(QPen(line, 1));
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
        const QString text = gridLabel(lon, step.decimals, false);
        // The compass keeps its corner.
        if (showsCompass_ && x + 3 + metrics.horizontalAdvance(text) > width() - 50) continue;
        p.setPen(label);
        p.drawText(QPointF(x + 3, labelTop + metrics.ascent()), text);
    }
    // Latitudes fall going down the screen, so this loop counts down from the northern edge. Lines
    // inside the label band at the top are skipped so they do not cross the longitude labels.
    for (double lat = std::floor(northWest.latitude / step.degrees) * step.degrees; lat >= southEast.latitude;
         lat -= step.degrees) {
        const double y = convertCoordinate({lat, northWest.longitude}).y();
        if (y < labelTop + metrics.height()) continue;
        p.setPen(QPen(line, 1));
        p.drawLine(QPointF(0, y), QPointF(width(), y));
        // The bottom corners keep the scale and the screens' buttons.
        if (y > height() - 64) continue;
        p.setPen(label);
        p.drawText(QPointF(3, y - 3), gridLabel(lat, step.decimals, true));
    }
}

void MapView::paintUserLocation(QPainter& p) {
    if (!userLocation_.hasFix) return;
    const QPointF at = convertCoordinate(userLocation_.coordinate);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2F, 0x80, 0xED, 40));
    p.drawEllipse(at, 20, 20);
    // Qt measures arc angles counter-clockwise from 3 o'clock, while the heading runs clockwise
    // from north. Starting at 90 − heading + 25 and sweeping −50 draws a 50° wedge centred on the
    // heading.
    if (userLocation_.hasHeading()) {
        QPainterPath cone;
        cone.moveTo(at);
        cone.arcTo(QRectF(at.x() - 26, at.y() - 26, 52, 52), 90 - userLocation_.heading + 25, -50);
        cone.closeSubpath();
        p.setBrush(QColor(0x2F, 0x80, 0xED, 70));
        p.drawPath(cone);
    }
    p.setPen(QPen(Qt::white, 2.5));
    p.setBrush(QColor(0x2F, 0x80, 0xED));
    p.drawEllipse(at, 7, 7);
    p.restore();
}

void MapView::paintCompass(QPainter& p) {
    // Sits 30 points from the right edge, inside the 50-point band that `paintGrid` keeps free of
    // labels.
    const QPointF c(width() - 30, topMargin_ + 26);
    p.save();
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawEllipse(c, 16, 16);
    p.setPen(Qt::NoPen);
    QPolygonF north;
    north << c + QPointF(0, -12) << c + QPointF(5, 0) << c + QPointF(-5, 0);
    QPolygonF south;
    south << c + QPointF(0, 12) << c + QPointF(5, 0) << c + QPointF(-5, 0);
    p.setBrush(QColor(0xE5, 0x39, 0x35));
    p.drawPolygon(north);
    p.setBrush(QColor(0x9E, 0x9E, 0x9E));
    p.drawPolygon(south);
    p.restore();
}

void MapView::paintScale(QPainter& p) {
    // Dividing map points per view point by map points per metre at the centre latitude gives
    // metres per view point at that latitude.
    const double metersPerPoint =
        WebMercator::mapPointsPerPoint(zoom_) / WebMercator::mapPointsPerMeter(centerCoordinate().latitude);
    const double most = 100 * metersPerPoint;
    double meters = std::pow(10.0, std::floor(std::log10(most)));
    // Rounds the longest bar allowed, 100 points, down to 1, 2 or 5 times a power of ten. At 3.7 m
    // per point the limit is 370 m; 500 is too long, so 200 m is used, drawn about 54 points long.
    for (double factor : {5.0, 2.0}) {
        if (meters * factor <= most) {
            meters *= factor;
            break;
        }
    }
    const double length = meters / metersPerPoint;
    // At 1000 m and above the label shows the distance in kilometres, and below that in metres.
    const QString text = meters >= 1000 ? QString::fromUtf8("%1 公里").arg(meters / 1000)
                                        : QString::fromUtf8("%1 米").arg(meters);
    const QFont font = toolkit::Fonts::systemFont(10);
    const QFontMetricsF metrics(font);
    const QFontMetricsF textMetrics(toolkit::Fonts::systemFont(10));
    // The bar width is at least the label width and decides only where the scale stands in a right
    // corner; the drawn line is still `length` long.
    const double barWidth = std::max(length, textMetrics.horizontalAdvance(text) + 4);
    const bool right = scaleCorner_ == Qt::BottomRightCorner || scaleCorner_ == Qt::TopRightCorner;
    const bool top = scaleCorner_ == Qt::TopLeftCorner || scaleCorner_ == Qt::TopRightCorner;
    const QPointF origin(right ? width() - 12 - barWidth : 12, top ? topMargin_ + 30 : height() - 14);
    p.save();
    p.setPen(QPen(QColor(0x44, 0x44, 0x44), 2));
    p.drawLine(origin, origin + QPointF(length, 0));
    p.drawLine(origin, origin + QPointF(0, -5));
    p.drawLine(origin + QPointF(length, 0), origin + QPointF(length, -5));
    p.setFont(font);
    p.drawText(QPointF(origin.x() + 2, origin.y() - 5 - metrics.descent()), text);
    p.restore();
}

void MapView::paintUnknownLocation(QPainter& p) {
    const QString text = QString::fromUtf8("位置未知");
    const QFont font = toolkit::Fonts::systemFont(13);
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(text) + 24;
    const double h = metrics.height() + 10;
    // Centred horizontally, 34 points above the bottom edge, with its ends fully rounded because
    // the corner radius is half the height.
    const QRectF chip(width() / 2.0 - w / 2, height() - h - 34, w, h);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 170));
    p.drawRoundedRect(chip, h / 2, h / 2);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(chip, Qt::AlignCenter, text);
    p.restore();
}
