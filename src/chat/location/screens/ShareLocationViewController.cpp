/*
 * Runs the live location share screen: a full-size map, a top band with close and minimize
 * buttons, a participant count and a head-image strip, and a my-location button. viewDidLoad
 * subscribes to the join, info and quit notifications and builds the views. It then joins the
 * share whose id was set beforehand, or creates a fresh id and starts one. Own fixes from the map
 * move or add the viewer's annotation and go out in Baidu coordinates on a serial queue. Incoming
 * positions for this share are converted back and placed. annotationsDic_ holds jid–annotation
 * pairs in arrival order, which sets the strip order and entry tags, and antViewsDic_ caches one
 * marker view per jid.
 */
#include "chat/location/screens/ShareLocationViewController.h"

#include "chat/location/controls/MapImageButton.h"
#include "chat/location/geo/CoordinateConverter.h"
#include "chat/location/geo/CoordinateRegion.h"
#include "chat/location/geo/SharePosition.h"
#include "chat/location/map/MapAnnotationView.h"
#include "chat/location/map/MapView.h"
#include "input/panels/IdleTimer.h"
#include "chat/location/screens/MyAnnotation.h"
#include "chat/location/screens/ShareLocationUserImageView.h"

#include "general/controls/ProgressHUD.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "store/UUIDTools.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/NavigationController.h"

#include "base/NotificationCenter.h"
#include "base/SerialQueue.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

// This key names the delayed restart of location updates, so a later fix or leaving the screen can
// cancel the pending restart.
constexpr const char* kRestartKey = "share-restart";
// The count label sits 25 points above the bottom of this band.
constexpr double kShareBandHeight = 110;
// Used as the object name by which a ShareLocationUserImageView is found inside its annotation
// view.
constexpr int kMarkerTag = 9999;

// The stanzas of every share go out in order, off the main thread: each
// send waits for the stream's write receipts.
base::QueuePtr shareLocationQueue() {
    // The function-local static is created once on first use and shared by every screen, so
    // stanzas from successive screens also stay in one order.
    static const base::QueuePtr queue = base::SerialQueue::create("Share Location");
    return queue;
}

// One entry of the head-image strip: a tap reports its tag.
class ShareStripEntry : public toolkit::ImageView {
public:
    ShareStripEntry(int tag, std::function<void(int)> onTap, QWidget* parent)
        : toolkit::ImageView(parent), tag_(tag), onTap_(std::move(onTap)) {
        // Object names count from 0: tag 1000 gives userListEntry0.
        setProperty("tag", tag);
        setObjectName(QString("userListEntry%1").arg(tag - 1000));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the press makes this entry receive the release. The tap fires only if the release
    // lands inside the entry, so dragging off cancels it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint()) && onTap_) onTap_(tag_);
    }

private:
    int tag_;
    std::function<void(int)> onTap_;
};

std::shared_ptr<KX_IMManager> shareManager() { return KX_IMManager::sharedInstance(); }

}  // namespace

ShareLocationViewController::ShareLocationViewController(QWidget* parent) : ZarvoViewController(parent) {
    setObjectName("ShareLocationViewController");
}

// Drops observers, pending delayed calls and the map delegate, so no callback reaches the
// destroyed controller.
ShareLocationViewController::~ShareLocationViewController() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    toolkit::DelayedCalls::cancelAll(this);
    if (mapView_) mapView_->setDelegate(nullptr);
}

LocationCoordinate2D ShareLocationViewController::getBaiduFromGaodeForLocationCoordinate(
    const LocationCoordinate2D& coordinate) {
    // Own fixes are GCJ-02 and are sent as Baidu coordinates; incoming positions are converted
    // back with the inverse below.
    return CoordinateConverter::getBaiduFromGaodeForLocationCoordinate(coordinate);
}

LocationCoordinate2D ShareLocationViewController::getGaodeFromBaiduForLocationCoordinate(
    const LocationCoordinate2D& coordinate) {
    return CoordinateConverter::getGaodeFromBaiduForLocationCoordinate(coordinate);
}

// --- loading

void ShareLocationViewController::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(ImNotifications::kJoinShareLocation,
                       [this](const base::Notification& note) { joinShareLocationMsg(note); }, this);
    center.addObserver(ImNotifications::kShareLocationInfo,
                       [this](const base::Notification& note) { updateShareLocationMsg(note); }, this);
    center.addObserver(ImNotifications::kQuitShareLocation,
                       [this](const base::Notification& note) { quitShareLocationMsg(note); }, this);
    initMapView();
    initNavBar();
    initMyLocationBtn();
    initLocationManager();
    // A share id set before loading means joining an existing share. An empty one means a new UUID
    // and a new share.
    if (!shareLocationId_.empty()) {
        joinShare();
    } else {
        shareLocationId_ = UUIDTools::UUID();
        startShare();
    }
}

void ShareLocationViewController::initMapView() {
    // Each init step returns early once its widgets exist.
    if (mapView_) return;
    mapView_ = new MapView(view());
    mapView_->setDelegate(this);
    mapView_->setShowsCompass(true);
    mapView_->setShowsScale(true);
    mapView_->setTopMargin(90);
    mapView_->setScaleCorner(Qt::BottomRightCorner);
    toolkit::setFrame(mapView_, QRectF(QPointF(0, 0), view()->size()));
}

void ShareLocationViewController::initNavBar() {
    if (topBand_) return;
    topBand_ = new QWidget(view());
    topBand_->setObjectName("topBand");
    // A half-transparent black band that the map shows through.
    toolkit::setBackgroundColor(topBand_, toolkit::rgba(0x000000, 0.5));
    closeBtn_ = new MapImageButton(topBand_);
    closeBtn_->setObjectName("closeBtn");
    closeBtn_->setImages("locationSharing_icon_close.png", "locationSharing_icon_close_HL.png");
    connect(closeBtn_, &QAbstractButton::clicked, this, [this] { closeBtnHandle(); });
    smallBtn_ = new MapImageButton(topBand_);
    smallBtn_->setObjectName("smallBtn");
    smallBtn_->setImages("locationSharing_icon_back.png", "locationSharing_icon_back_HL.png");
    connect(smallBtn_, &QAbstractButton::clicked, this, [this] { smallBtnHandle(); });
    userCountLabel_ = new QLabel(topBand_);
    userCountLabel_->setObjectName("userCountLabel");
    userCountLabel_->setAlignment(Qt::AlignCenter);
    userCountLabel_->setFont(toolkit::Fonts::systemFont(14));
    QPalette palette = userCountLabel_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    userCountLabel_->setPalette(palette);
    userListView_ = new QScrollArea(topBand_);
    userListView_->setObjectName("userListView");
    userListView_->setFrameShape(QFrame::NoFrame);
    userListView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    userListView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the scroll area and its content transparent over the band.
    userListView_->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    // The content keeps its own n*60+10 width and scrolls sideways with hidden scroll bars.
    userListView_->setWidgetResizable(false);
    if (toolkit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(true, false);
    layoutSubviews();
    // At load no participant exists yet, so the strip is empty and the count reads 0.
    refreshUserList();
}

void ShareLocationViewController::initMyLocationBtn() {
    if (myLctBtn_) return;
    myLctBtn_ = new MapImageButton(view());
    myLctBtn_->setObjectName("myLctBtn");
    myLctBtn_->setImages("locationSharing_mylocation.png", "locationSharing_mylocation_HL.png");
    connect(myLctBtn_, &QAbstractButton::clicked, this, [this] { myLctBtnHandle(); });
    layoutSubviews();
}

void ShareLocationViewController::initLocationManager() { locationManager_ = true; }

// Recomputes every frame from the view's size and skips widgets not yet built.
void ShareLocationViewController::layoutSubviews() {
    const double w = view()->width();
    const double h = view()->height();
    if (mapView_) toolkit::setFrame(mapView_, QRectF(0, 0, w, h));
    if (topBand_) {
        toolkit::setFrame(topBand_, QRectF(0, 0, w, kShareBandHeight));
        toolkit::setFrame(closeBtn_, QRectF(15, 30, 32, 32));
        toolkit::setFrame(smallBtn_, QRectF(w - 47, 30, 32, 32));
        toolkit::setFrame(userCountLabel_, QRectF(0, kShareBandHeight - 25, w, 20));
        topBand_->raise();
    }
    if (myLctBtn_) {
        toolkit::setFrame(myLctBtn_, QRectF(20, h - 60, 40, 40));
        myLctBtn_->raise();
    }
    if (userListView_ && userListView_->widget()) {
        const double n = static_cast<double>(annotationsDic_.size());
        // For example, with w = 375 and n = 3 the width is 190, placed at x 92.5. With n = 6 it is
        // 370, capped to 271, and the strip scrolls. The cap keeps it between the two 32-point
        // buttons.
        const double width = std::min(n * 60 + 10, w - 104);
        toolkit::setFrame(userListView_, QRectF(w / 2 - width / 2, 55 - 25, width, 50));
    }
}

void ShareLocationViewController::startShare() {
    auto manager = shareManager();
    // Ids containing "@conference." are treated as groups. Only the one-to-one start returns a
    // message, which is posted as a message update.
    if (userId_.find("@conference.") != std::string::npos) {
        manager->beginShareLocationToGroupId(userId_, shareLocationId_);
        return;
    }
    MessagePtr message = manager->beginShareLocationToUserId(userId_, shareLocationId_);
    if (message) {
        base::NotificationCenter::defaultCenter().post(
            ImNotifications::messageNotification(ImNotifications::kNotificationMessageUpdate, userId_, message));
    }
}

void ShareLocationViewController::joinShare() {
    // Users and the share id are read on the calling thread and copied into the task, which runs
    // on the serial queue.
    const std::vector<std::string> users = shareUsers();
    auto manager = shareManager();
    const std::string shareId = shareLocationId_;
    shareLocationQueue()->async([manager, users, shareId] { manager->joinShareLocationToUsers(users, shareId); });
}

std::vector<std::string> ShareLocationViewController::shareUsers() const {
    // A share with no known users yields an empty list.
    return shareManager()->getShareLocationUsersByShareLocationId(shareLocationId_).value_or(std::vector<std::string>{});
}

// --- appearing

void ShareLocationViewController::viewWillAppear(bool animated) {
    ZarvoViewController::viewWillAppear(animated);
    // Saves the idle-timer setting so viewWillDisappear can restore it. The screen stays awake
    // while shown.
    sysIdleTimerDisabled_ = IdleTimer::disabled();
    IdleTimer::setDisabled(true);
    // While false, headings from fixes are not forwarded to the own marker.
    headingUpdating_ = true;
    startUpdateUserLocation();
    showHUD(QString::fromUtf8(kLocatingText));
}

void ShareLocationViewController::viewWillDisappear(bool animated) {
    ZarvoViewController::viewWillDisappear(animated);
    IdleTimer::setDisabled(sysIdleTimerDisabled_);
    stopUpdateUserLocation();
    headingUpdating_ = false;
    // Without this cancel, a pending restart would turn location updates back on for a hidden
    // screen.
    toolkit::DelayedCalls::cancel(this, kRestartKey);
}

void ShareLocationViewController::startUpdateUserLocation() {
    if (mapView_) mapView_->setShowsUserLocation(true);
}

void ShareLocationViewController::stopUpdateUserLocation() {
    if (mapView_) mapView_->setShowsUserLocation(false);
}

ProgressHUD* ShareLocationViewController::progressHUDWithText(const QString& text) {
    // The HUD is built once and kept after hiding, with a minimum show time of 1 s. Each call only
    // changes its details text.
    if (!progressHUD_) {
        progressHUD_ = new ProgressHUD(view());
        progressHUD_->setObjectName("progressHUD");
        progressHUD_->setMinSize(QSizeF(120, 120));
        progressHUD_->setMinShowTime(1);
        progressHUD_->setRemoveFromSuperViewOnHide(false);
        progressHUD_->setLabelText(QString());
    }
    progressHUD_->setDetailsLabelText(text);
    return progressHUD_;
}

void ShareLocationViewController::showHUD(const QString& text) {
    progressHUDWithText(text)->show(true);
    // The band stays above it: closing and hiding never wait for a fix.
    if (topBand_) topBand_->raise();
}

void ShareLocationViewController::closeHUD() {
    if (progressHUD_) progressHUD_->hide(true);
}

// --- own position and heading

void ShareLocationViewController::mapViewDidUpdateUserLocation(MapView& map, const UserLocation& location) {
    closeHUD();
    stopUpdateUserLocation();
    toolkit::DelayedCalls::cancel(this, kRestartKey);
    // Stops updates and restarts them after kFixPause, replacing any earlier restart, so fixes
    // arrive at most about once per pause.
    toolkit::DelayedCalls::after(this, kFixPause, [this] { startUpdateUserLocation(); }, kRestartKey);

    const LocationCoordinate2D fix = location.coordinate;
    const std::string own = shareManager()->getLastJid();
    // On the first own fix with no one else present, the map zooms to 500 m × 500 m around the
    // fix. If others are already there, it fits all markers instead.
    bool showAll = false;
    std::shared_ptr<MyAnnotation> mine = annotationForUserId(own);
    if (!mine) {
        if (annotationsDic_.empty()) {
            map.setRegion(CoordinateRegion::withDistance(fix, 500, 500), true);
        } else {
            showAll = true;
        }
    }
    const double cameraHeading = map.cameraHeading();
    if (mine) {
        mine->setCoordinate(fix);
        map.updateAnnotationPositions();
        // For a known own marker, the position moves and the marker re-turns to its stored
        // heading.
        turnMarker(own, mine->headingDirection);
    } else {
        // The new marker's heading is relative to the rotated map. A fix heading of 90 with camera
        // heading 30 gives 60, and a fix without a heading gives 0 - 30 = -30.
        mine = addParticipant(own, fix, (location.hasHeading() ? location.heading : 0) - cameraHeading);
        refreshUserList();
        map.addAnnotation(mine);
    }
    if (showAll) {
        std::vector<MapAnnotationPtr> all;
        for (const auto& [jid, annotation] : annotationsDic_) all.push_back(annotation);
        map.showAnnotations(all, true);
    }
    const LocationCoordinate2D bd = getBaiduFromGaodeForLocationCoordinate(fix);
    // The position goes out as Baidu coordinates with the last true heading (0 before any), not
    // the screen-relative one.
    sendShareLocationMsgWithLatitude(bd.latitude, bd.longitude, currentHeading_.value_or(0));
    // The fix's course is the heading the location manager reads; it travels
    // with the next position.
    if (headingUpdating_ && location.hasHeading()) locationManagerDidUpdateHeading(location.heading);
}

void ShareLocationViewController::mapViewDidFailToLocateUser(MapView&, const QString&) {
    showHUD(QString::fromUtf8(kLocateFailedText));
    // The failure text shows for 0.5 s under its own key, so it does not cancel the restart.
    toolkit::DelayedCalls::after(this, 0.5, [this] { closeHUD(); }, "share-failed");
}

void ShareLocationViewController::locationManagerDidUpdateHeading(double trueHeading) {
    // The true heading is kept for the next send. The marker gets the heading minus the camera
    // heading.
    currentHeading_ = trueHeading;
    const double cameraHeading = mapView_ ? mapView_->cameraHeading() : 0;
    const std::string own = shareManager()->getLastJid();
    if (auto mine = annotationForUserId(own)) {
        mine->headingDirection = trueHeading - cameraHeading;
        turnMarker(own, mine->headingDirection);
    }
}

void ShareLocationViewController::sendShareLocationMsgWithLatitude(double latitude, double longitude,
                                                                   double headingDirection) {
    const std::string json = SharePosition{latitude, longitude, headingDirection}.toJson();
    // The JSON, users and share id are captured at call time, so later changes don't affect this
    // send.
    const std::vector<std::string> users = shareUsers();
    auto manager = shareManager();
    const std::string shareId = shareLocationId_;
    shareLocationQueue()->async(
        [manager, users, json, shareId] { manager->sendMyLocationToUsers(users, json, shareId); });
}

// --- the others

void ShareLocationViewController::joinShareLocationMsg(const base::Notification&) {}

void ShareLocationViewController::updateShareLocationMsg(const base::Notification& note) {
    MessagePtr message = ImNotifications::messageOf(note);
    // Handles only messages addressed to the viewer's jid, for this share, once the map exists.
    if (!message || !mapView_) return;
    auto manager = shareManager();
    if (message->to != manager->getLastJid()) return;
    // Positions of this share only.
    if (PayloadJson::text(note.userInfo, "shareId") != shareLocationId_) return;
    const SharePosition position = SharePosition::fromJson(message->message);
    // Converts the sender's Baidu position back to GCJ-02 for the map.
    const LocationCoordinate2D at = getGaodeFromBaiduForLocationCoordinate({position.latitude, position.longitude});
    const double cameraHeading = mapView_->cameraHeading();
    const std::string sender = message->from;
    // A known sender is moved and turned without changing the visible region. A new one is added,
    // the strip is rebuilt, and the map fits everyone.
    if (auto known = annotationForUserId(sender)) {
        known->setCoordinate(at);
        known->headingDirection = position.direction - cameraHeading;
        mapView_->updateAnnotationPositions();
        turnMarker(sender, known->headingDirection);
        return;
    }
    auto added = addParticipant(sender, at, position.direction - cameraHeading);
    refreshUserList();
    mapView_->addAnnotation(added);
    std::vector<MapAnnotationPtr> all;
    for (const auto& [jid, annotation] : annotationsDic_) all.push_back(annotation);
    mapView_->showAnnotations(all, true);
}

void ShareLocationViewController::quitShareLocationMsg(const base::Notification& note) {
    // Only a string object is read as the leaving jid; anything else is ignored.
    if (!note.object.is_string()) return;
    const std::string leaver = note.object.get<std::string>();
    auto it = std::find_if(annotationsDic_.begin(), annotationsDic_.end(),
                           [&](const auto& entry) { return entry.first == leaver; });
    if (it != annotationsDic_.end()) {
        if (mapView_) mapView_->removeAnnotation(it->second);
        // Erasing shifts later entries. The rebuilt strip below renumbers tags to match the new
        // indices.
        annotationsDic_.erase(it);
    }
    // The strip is rebuilt even when the leaver was unknown.
    refreshUserList();
    if (!mapView_) return;
    std::vector<MapAnnotationPtr> all;
    for (const auto& [jid, annotation] : annotationsDic_) all.push_back(annotation);
    mapView_->showAnnotations(all, true);
}

std::shared_ptr<MyAnnotation> ShareLocationViewController::addParticipant(const std::string& jid,
                                                                          const LocationCoordinate2D& at,
                                                                          double headingDirection) {
    auto annotation = MyAnnotation::initWithCoordinates(at);
    annotation->identifier = jid;
    annotation->userId = jid;
    annotation->headingDirection = headingDirection;
    // Appends without a duplicate check. Callers look the jid up first, and arrival order becomes
    // strip order.
    annotationsDic_.emplace_back(jid, annotation);
    return annotation;
}

std::shared_ptr<MyAnnotation> ShareLocationViewController::annotationForUserId(const std::string& jid) const {
    // Linear search that returns the first pair whose key matches.
    for (const auto& [key, annotation] : annotationsDic_) {
        if (key == jid) return annotation;
    }
    return nullptr;
}

std::vector<std::string> ShareLocationViewController::participants() const {
    std::vector<std::string> keys;
    for (const auto& [key, annotation] : annotationsDic_) keys.push_back(key);
    return keys;
}

MapAnnotationView* ShareLocationViewController::markerViewForUserId(const std::string& jid) const {
    auto found = antViewsDic_.find(jid);
    // The QPointer reads null once its view is destroyed, so turnMarker then does nothing.
    return found == antViewsDic_.end() ? nullptr : found->second.data();
}

void ShareLocationViewController::turnMarker(const std::string& jid, double degrees) {
    MapAnnotationView* view = markerViewForUserId(jid);
    if (!view) return;
    // Searches the annotation view's descendants for the marker named by kMarkerTag.
    if (auto* marker = view->findChild<ShareLocationUserImageView*>(QString::number(kMarkerTag))) {
        marker->updateDirectionTo(degrees);
    }
}

MapAnnotationView* ShareLocationViewController::mapViewViewForAnnotation(MapView& map,
                                                                         const MapAnnotationPtr& annotation) {
    auto participant = std::dynamic_pointer_cast<MyAnnotation>(annotation);
    // Only MyAnnotation gets a marker view from here.
    if (!participant) return nullptr;
    const std::string& key = participant->identifier;
    // operator[] inserts an empty pointer for a new jid. A destroyed cached view also reads as
    // null and is rebuilt.
    QPointer<MapAnnotationView>& cached = antViewsDic_[key];
    if (!cached) {
        auto* view = new MapAnnotationView(annotation, QString::fromStdString(key), &map);
        QRectF bounds = ShareLocationUserImageView::markerFrame();
        // Bounds become (-31.5, -82, 63, 102): the 92-point marker frame stretched to kHeight, so
        // the turned arrow below it is kept.
        bounds.setHeight(ShareLocationUserImageView::kHeight);
        view->setContentBounds(bounds);
        auto* marker = new ShareLocationUserImageView(participant->userId, view);
        marker->setObjectName(QString::number(kMarkerTag));
        view->placeContent(marker, bounds);
        cached = view;
    }
    if (auto* marker = cached->findChild<ShareLocationUserImageView*>(QString::number(kMarkerTag))) {
        // Every request re-turns the marker to the annotation's current heading.
        marker->updateDirectionTo(participant->headingDirection);
    }
    return cached;
}

// --- the strip

void ShareLocationViewController::refreshUserList() {
    if (!userListView_) return;
    const int n = static_cast<int>(annotationsDic_.size());
    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    // Entry i sits at x = i*60+10 with width 50, leaving 10-point gaps. Three entries give 190
    // points.
    content->resize(n * 60 + 10, 50);
    for (int i = 0; i < n; ++i) {
        // Tag 1000+i ties the entry to index i of annotationsDic_ as it stood when the strip was
        // built.
        auto* entry = new ShareStripEntry(1000 + i, [this](int tag) { tapGesHandle(tag); }, content);
        entry->setImage(toolkit::ImageBundle::shared().image("locationSharing_avatar_bg.png"));
        toolkit::setFrame(entry, QRectF(i * 60 + 10, 0, 50, 50));
        auto* head = new toolkit::ImageView(entry);
        // The head ignores the mouse, so taps reach the entry.
        head->setAttribute(Qt::WA_TransparentForMouseEvents);
        head->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
        head->setImage(ShareLocationUserImageView::headImageOf(annotationsDic_[i].first));
        head->setCornerRadius(19);
        toolkit::setFrame(head, QRectF(6, 5, 38, 38));
    }
    // The old content is deleted only after the new one is built.
    delete userListView_->takeWidget();
    userListView_->setWidget(content);
    content->show();
    userCountLabel_->setText(QString::fromUtf8("%1人在共享位置").arg(n));
    // Relaid out because the strip's width depends on n.
    layoutSubviews();
}

void ShareLocationViewController::tapGesHandle(int tag) {
    const int i = tag - 1000;
    // Rejects tags outside the current list.
    if (i < 0 || i >= static_cast<int>(annotationsDic_.size())) return;
    selectAnnotationForUserId(annotationsDic_[i].first);
}

void ShareLocationViewController::selectAnnotationForUserId(const std::string& userId) {
    auto annotation = annotationForUserId(userId);
    if (!annotation || !mapView_) return;
    // Centres the map on the participant with animation.
    mapView_->setCenterCoordinate(annotation->coordinate(), true);
}

// --- leaving

void ShareLocationViewController::closeBtnHandle() {
    const std::vector<std::string> users = shareUsers();
    // When no users are listed, the end notification is posted with the share id. The quit is
    // queued for the listed users before the screen closes.
    if (users.empty()) base::NotificationCenter::defaultCenter().post(ImNotifications::kEndShareLocation, shareLocationId_);
    auto manager = shareManager();
    const std::string shareId = shareLocationId_;
    shareLocationQueue()->async([manager, users, shareId] { manager->quitShareLocationToUsers(users, shareId); });
    dismissViewControllerAnimated(true);
}

// Closes the screen without sending a quit.
void ShareLocationViewController::smallBtnHandle() { dismissViewControllerAnimated(true); }

void ShareLocationViewController::myLctBtnHandle() {
    // Does nothing until the first own fix has created the viewer's annotation.
    selectAnnotationForUserId(shareManager()->getLastJid());
}
