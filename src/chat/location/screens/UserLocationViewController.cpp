/*
 * Builds the location picker and viewer on the base map screen. viewDidLoad makes the top band and
 * its buttons, and in send mode also the place list and the my-position button; layoutSubviews
 * places them. In send mode the first user fix centres the map and starts a reverse geocode, and
 * each later region change searches again at the map's centre. onReGeocodeSearchDone fills
 * dataSource_ with the formatted address as row 0 followed by the service's places, and pins the
 * selected row. Sending first tells the location delegate, then snapshots the map, stores it as
 * PNG off the main thread, builds a BD-09 location payload for the chat delegate on the main queue
 * and dismisses. In view mode the screen only converts the given BD-09 coordinate and shows that
 * one pin.
 */
#include "chat/location/screens/UserLocationViewController.h"

#include "chat/location/controls/MapImageButton.h"
#include "chat/location/geo/CoordinateConverter.h"
#include "chat/location/map/MapView.h"
#include "chat/location/map/PinAnnotationView.h"
#include "chat/location/map/PointAnnotation.h"
#include "chat/location/platform/LocationSettings.h"
#include "chat/location/screens/LocationCell.h"
#include "chat/location/screens/UserLocationViewControllerDelegate.h"
#include "chat/location/search/GeoSearch.h"

#include "general/categories/UIColorUtility.h"
#include "im/payloads/LocationPayload.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"

#include "base/GlobalQueue.h"
#include "base/Logger.h"
#include "base/MainQueue.h"

#include <QBuffer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// Height of the band that holds cancel, title and send; in both modes the map starts right below
// it.
constexpr double kPickerBandHeight = 64;
constexpr const char* kPinIdentifier = "pointReuseIndentifier";
// The spans the screen asks for, in single precision as it gives them.
const double kViewSpan = static_cast<double>(0.01f);
// Used only to zoom on the first fix in send mode, twice the span that view mode uses for its one
// place.
const double kFirstFixSpan = static_cast<double>(0.02f);

// White text on the band colour with a rounded white border; when pressed, the background is
// QColor::darker(115), which divides the value by 1.15, so a band at value 230 drops to 200.
QString bandButtonStyle(const QColor& band) {
    return QString("QPushButton { color: white; background: %1; border: 0.5px solid white; border-radius: 21px; }"
                   "QPushButton:pressed { background: %2; }")
        .arg(band.name(), band.darker(115).name());
}

}  // namespace

// Send mode: isNotSend_ keeps its default false, so viewDidLoad adds the list, the send button and
// the my-position button.
UserLocationViewController::UserLocationViewController(QWidget* parent) : BaseMapViewController(parent) {
    setObjectName("UserLocationViewController");
}

// View mode: coordinate_ stays in BD-09 and is converted to GCJ-02 only when the screen appears.
UserLocationViewController::UserLocationViewController(const LocationCoordinate2D& coordinate, QWidget* parent)
    : BaseMapViewController(parent), isNotSend_(true), coordinate_(coordinate) {
    setObjectName("UserLocationViewController");
}

UserLocationViewController::~UserLocationViewController() = default;

// The static builds the class record once, with the base's record as parent and a factory that
// makes a send-mode screen; every call returns that same pointer.
ClassPtr UserLocationViewController::classInfo() {
    static const ClassPtr cls = std::make_shared<ClassInfo>(kClassName, BaseMapViewController::classInfo(),
                                                            [] { return new UserLocationViewController; });
    return cls;
}

// Both conversions forward to CoordinateConverter: the map works in GCJ-02, while payloads and
// view-mode input are BD-09.
LocationCoordinate2D UserLocationViewController::getBaiduFromGaodeForLocationCoordinate(
    const LocationCoordinate2D& coordinate) {
    return CoordinateConverter::getBaiduFromGaodeForLocationCoordinate(coordinate);
}

LocationCoordinate2D UserLocationViewController::getGaodeFromBaiduForLocationCoordinate(
    const LocationCoordinate2D& coordinate) {
    return CoordinateConverter::getGaodeFromBaiduForLocationCoordinate(coordinate);
}

// --- loading and layout

void UserLocationViewController::viewDidLoad() {
    BaseMapViewController::viewDidLoad();
    toolkit::setBackgroundColor(view(), Qt::white);
    // Starts from an empty list and marks the coming region change as the first one, which
    // mapViewRegionDidChange passes over without searching.
    dataSource_.clear();
    isFirstRegion_ = true;
    // Only send mode has the place list; in view mode mainTableView_ stays null, and
    // layoutSubviews then gives the map the full height below the band.
    if (!isNotSend_) {
        mainTableView_ = new toolkit::TableView(view());
        mainTableView_->setObjectName("mainTableView");
        toolkit::setBackgroundColor(mainTableView_, toolkit::rgba(0xF9F9F9));
        mainTableView_->setSeparatorsVisible(false);
        mainTableView_->setRowHeight(50);
        mainTableView_->setDataSource(this);
        mainTableView_->setDelegate(this);
        // The identifier must match the one cellForRowAtIndexPath dequeues.
        mainTableView_->registerCell("cell", [] { return new LocationCell("cell"); });
    }
    const QColor bandColor = UIColorUtility::spectralColorBlueColor();
    band_ = new QWidget(view());
    band_->setObjectName("topBand");
    toolkit::setBackgroundColor(band_, bandColor);
    cancelBtn_ = new QPushButton(QString::fromUtf8("取消"), band_);
    cancelBtn_->setObjectName("cancelBtn");
    cancelBtn_->setFont(toolkit::Fonts::systemFont(16));
    cancelBtn_->setStyleSheet(bandButtonStyle(bandColor));
    cancelBtn_->setFocusPolicy(Qt::NoFocus);
    connect(cancelBtn_, &QPushButton::clicked, this, [this] { cancelBtnHandle(); });
    if (!isNotSend_) {
        sendBtn_ = new QPushButton(QString::fromUtf8("发送"), band_);
        sendBtn_->setObjectName("sendBtn");
        sendBtn_->setFont(toolkit::Fonts::systemFont(16));
        sendBtn_->setStyleSheet(bandButtonStyle(bandColor));
        sendBtn_->setFocusPolicy(Qt::NoFocus);
        connect(sendBtn_, &QPushButton::clicked, this, [this] { sendBtnHandle(); });
    }
    tipsLabel_ = new QLabel(QString::fromUtf8("位置"), band_);
    tipsLabel_->setObjectName("tipsLabel");
    tipsLabel_->setFont(toolkit::Fonts::boldSystemFont(17));
    tipsLabel_->setAlignment(Qt::AlignCenter);
    QPalette palette = tipsLabel_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    tipsLabel_->setPalette(palette);
    if (!isNotSend_) {
        // A child of the map view, so layoutSubviews gives its frame in the map's own coordinates.
        myAddressBtn_ = new MapImageButton(mapView());
        myAddressBtn_->setObjectName("myAddressBtn");
        myAddressBtn_->setImages("location_my.png", "location_my_HL.png", "location_my_current.png");
        connect(myAddressBtn_, &QAbstractButton::clicked, this, [this] { currentBtnHandle(); });
    }
    // The widgets now exist, so this first layout places them; earlier calls return at the band_
    // check.
    layoutSubviews();
}

void UserLocationViewController::layoutSubviews() {
    // Layout can run before viewDidLoad has made the band; in that case nothing is placed.
    if (!band_) return;
    const double w = view()->width();
    const double h = view()->height();
    // In send mode the map is a 4:3 block: a 400×800 view gives a 400×300 map at y 64 and a list
    // below it of 800 − 364 = 436.
    const QRectF mapFrame = isNotSend_ ? QRectF(0, kPickerBandHeight, w, h - kPickerBandHeight)
                                       : QRectF(0, kPickerBandHeight, w, w * 3.0 / 4.0);
    toolkit::setFrame(mapView(), mapFrame);
    if (mainTableView_) {
        // Clamped at zero so a view shorter than band plus map still gets a valid list frame.
        toolkit::setFrame(mainTableView_, QRectF(0, mapFrame.bottom(), w, std::max(0.0, h - mapFrame.bottom())));
    }
    if (myAddressBtn_) {
        // Placed 70 in from the map's right and bottom edges and 50 square; raise keeps it above
        // the map's other children.
        toolkit::setFrame(myAddressBtn_, QRectF(mapFrame.width() - 70, mapFrame.height() - 70, 50, 50));
        myAddressBtn_->raise();
    }
    toolkit::setFrame(band_, QRectF(0, 0, w, kPickerBandHeight));
    // Each side button is a third of the width and reaches 22 past its edge; the title fills the
    // gap between them. With w 390, cancel ends at −22 + 130 = 108, send starts at 282, and the
    // title is 390 − 216 = 174 wide.
    const QRectF cancel(-22, 20, w / 3, 43);
    toolkit::setFrame(cancelBtn_, cancel);
    if (sendBtn_) toolkit::setFrame(sendBtn_, QRectF(w - w / 3 + 22, 20, w / 3, 43));
    toolkit::setFrame(tipsLabel_, QRectF(cancel.right(), 20, std::max(0.0, w - 2 * cancel.right()), 43));
    band_->raise();
}

void UserLocationViewController::setTitleText(const QString& text) {
    // Does nothing until viewDidLoad has made the label.
    if (tipsLabel_) tipsLabel_->setText(text);
}

// --- appearing and disappearing

void UserLocationViewController::viewDidAppear(bool animated) {
    // The base shows its start region the first time; this screen's own
    // region follows.
    BaseMapViewController::viewDidAppear(animated);
    // View mode hides the user's own dot and shows only the given place, converted to the map's
    // GCJ-02.
    if (isNotSend_) {
        mapView()->setShowsUserLocation(false);
        const LocationCoordinate2D place = getGaodeFromBaiduForLocationCoordinate(coordinate_);
        mapView()->setRegion(CoordinateRegion{place, kViewSpan, kViewSpan}, true);
        MapPOI poi;
        poi.location = place;
        // With a name, the pin shows the name as its title and the address as its subtitle;
        // without one, the address itself becomes the title.
        if (!dispalyName_.empty()) {
            poi.name = dispalyName_;
            poi.address = dispalyAdr_;
        } else {
            poi.name = dispalyAdr_;
        }
        reSelectAnnotationForPOI(poi);
        // Tracking off, so the map stays on the shown place.
        mapView()->setUserTrackingMode(MapView::UserTrackingMode::None, false);
        return;
    }
    // The title shows the locating text until the first fix arrives in
    // mapViewDidUpdateUserLocation.
    setTitleText(QString::fromUtf8("正在定位，请稍等..."));
    mapView()->setShowsUserLocation(true);
    mapView()->setUserTrackingMode(MapView::UserTrackingMode::FollowWithHeading, true);
}

// Resetting hasLocation_ and isFirstRegion_ makes the next appearance run the first-fix path
// again; both delegates are cleared so the chat hears nothing after the screen leaves.
void UserLocationViewController::viewWillDisappear(bool animated) {
    BaseMapViewController::viewWillDisappear(animated);
    mapView()->setShowsUserLocation(false);
    hasLocation_ = false;
    isFirstRegion_ = true;
    setDelegate(nullptr);
    locationDelegate_ = nullptr;
}

// --- locating and searching

void UserLocationViewController::mapViewDidUpdateUserLocation(MapView& map, const UserLocation& location) {
    // Only the first fix counts in send mode; later fixes leave the map where the user has dragged
    // it.
    if (isNotSend_ || hasLocation_) return;
    setTitleText(QString::fromUtf8("正在获取周边信息..."));
    map.setCenterCoordinate(location.coordinate, false);
    // Kept as the user's own position for compareWithOwnPosition and the my-position button.
    currentAdressInfo_.coordinate = location.coordinate;
    map.setRegion(CoordinateRegion{location.coordinate, kFirstFixSpan, kFirstFixSpan}, true);
    ReGeocodeSearchRequest request;
    request.location = location.coordinate;
    request.requireExtension = true;
    // Recorded so the answer passes the newest-search check in onReGeocodeSearchDone.
    lastSearch_ = request.location;
    search()->reGeocodeSearch(request);
    hasLocation_ = true;
}

void UserLocationViewController::mapViewDidFailToLocateUser(MapView&, const QString& error) {
    // Only logs: the title keeps its locating text and status_ stays kLocating, so the send button
    // asks whether to give up.
    BLOG(Warn, "the picker cannot locate the user: " << error.toStdString());
}

void UserLocationViewController::mapViewRegionWillChange(MapView&, bool) {
    if (isNotSend_) return;
    // After the first region, a drag unselects the my-position button; the next answer reselects
    // it only if it lands on the user's own coordinate.
    if (hasLocation_ && !isFirstRegion_ && myAddressBtn_) myAddressBtn_->setSelected(false);
}

void UserLocationViewController::mapViewRegionDidChange(MapView& map, bool) {
    if (isNotSend_) return;
    // A row tap sets isSelected_, and the next region change is consumed here once, so the picked
    // row and its list are not replaced by a new search.
    if (isSelected_) {
        isSelected_ = false;
        return;
    }
    if (!hasLocation_) return;
    // The first change after the fix comes from the zoom in mapViewDidUpdateUserLocation, which
    // has its own search already, so it only clears the flag.
    if (!isFirstRegion_) {
        // Clearing the list and going back to kLocating makes a send during the search ask instead
        // of sending a stale place.
        status_ = kLocating;
        dataSource_.clear();
        if (mainTableView_) mainTableView_->reloadData();
        searchReGeocodeWithCoordinate(map.centerCoordinate());
    }
    isFirstRegion_ = false;
}

void UserLocationViewController::searchReGeocodeWithCoordinate(const LocationCoordinate2D& coordinate) {
    ReGeocodeSearchRequest request;
    request.location = coordinate;
    // The radius goes into the URL as "&radius=2500"; the first-fix search does not set it.
    request.radius = kSearchRadius;
    request.requireExtension = true;
    // Only the newest request is remembered; answers to older requests are dropped on arrival.
    lastSearch_ = coordinate;
    search()->reGeocodeSearch(request);
}

void UserLocationViewController::onReGeocodeSearchDone(GeoSearch&, const ReGeocodeSearchRequest& request,
                                                       const ReGeocodeSearchResponse& response) {
    // An answer overtaken by a newer search is not shown.
    if (isNotSend_ || request.location != lastSearch_) return;
    setTitleText(QString::fromUtf8("位置"));
    addressSearchResult_ = response;
    status_ = kListed;
    dataSource_.clear();
    MapPOI here;
    here.name = response.formattedAddress;
    here.location = request.location;
    // Row 0 is always the searched point itself, titled with the formatted address; the service's
    // places follow, so front() is never empty here.
    dataSource_.push_back(here);
    dataSource_.insert(dataSource_.end(), response.pois.begin(), response.pois.end());
    reSelectAnnotationForPOI(dataSource_.front());
    selectIndex_ = 0;
    // The first-fix answer always matches, since both lastSearch_ and currentAdressInfo_ came from
    // the same fix coordinate.
    compareWithOwnPosition(dataSource_.front());
    if (mainTableView_) mainTableView_->reloadData();
}

void UserLocationViewController::compareWithOwnPosition(const MapPOI& poi) {
    // Exact floating-point equality, so a centre that differs in any digit counts as another
    // place.
    const bool mine = poi.location.latitude == currentAdressInfo_.coordinate.latitude &&
                      poi.location.longitude == currentAdressInfo_.coordinate.longitude;
    if (myAddressBtn_) myAddressBtn_->setSelected(mine);
    setTitleText(QString::fromUtf8(mine ? "我的位置" : "位置"));
}

std::string UserLocationViewController::addressTextOf(const MapPOI& poi) const {
    // With province P, city C, district D and address A the text is PCDA, joined without
    // separators; a place with no address gives just its name.
    if (poi.address.empty()) return poi.name;
    return addressSearchResult_.province + addressSearchResult_.city + addressSearchResult_.district + poi.address;
}

void UserLocationViewController::reSelectAnnotationForPOI(const MapPOI& poi) {
    MapView* map = mapView();
    // Every annotation is removed first, so the map shows only one pin at a time.
    map->removeAnnotations(map->annotations());
    std::string subtitle;
    // View mode shows the address as given; send mode prefixes the last answer's region names; no
    // address means no subtitle.
    if (!poi.address.empty()) subtitle = isNotSend_ ? poi.address : addressTextOf(poi);
    auto annotation = std::make_shared<PointAnnotation>(poi.location, poi.name, subtitle);
    map->addAnnotation(annotation);
    map->selectAnnotation(annotation, true);
}

MapAnnotationView* UserLocationViewController::mapViewViewForAnnotation(MapView& map,
                                                                        const MapAnnotationPtr& annotation) {
    // Only point annotations get a pin from here; any other kind gets nullptr.
    if (!std::dynamic_pointer_cast<PointAnnotation>(annotation)) return nullptr;
    auto* pin = static_cast<PinAnnotationView*>(map.dequeueReusableAnnotationViewWithIdentifier(kPinIdentifier));
    // Made with the same identifier so the map can hand it back for reuse later.
    if (!pin) pin = new PinAnnotationView(annotation, kPinIdentifier, &map);
    pin->setPinColor(QColor(0xE5, 0x39, 0x35));
    pin->setAnimatesDrop(true);
    pin->setHighlighted(true);
    pin->setCanShowCallout(true);
    return pin;
}

// --- the list

int UserLocationViewController::numberOfRowsInSection(toolkit::TableView&, int) {
    return static_cast<int>(dataSource_.size());
}

double UserLocationViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) {
    return 50;
}

toolkit::TableViewCell* UserLocationViewController::cellForRowAtIndexPath(toolkit::TableView& table,
                                                                         const toolkit::IndexPath& indexPath) {
    auto* cell = static_cast<LocationCell*>(table.dequeueReusableCellWithIdentifier("cell"));
    // at() throws rather than read past the list if the table asks for a row that no longer
    // exists.
    const MapPOI& poi = dataSource_.at(static_cast<size_t>(indexPath.row));
    std::string detail;
    if (!poi.address.empty()) detail = isNotSend_ ? poi.address : addressTextOf(poi);
    cell->setTexts(QString::fromStdString(poi.name), QString::fromStdString(detail));
    // Only the row at selectIndex_ shows as selected.
    cell->setCellSelect(indexPath.row == selectIndex_);
    return cell;
}

void UserLocationViewController::didSelectRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& indexPath) {
    // Taps are ignored in view mode, on the row already selected, and past the end of the list.
    if (isNotSend_ || indexPath.row == selectIndex_ || indexPath.row >= static_cast<int>(dataSource_.size())) return;
    // Set before the pin moves, so the region change that may follow does not start a new search.
    isSelected_ = true;
    selectIndex_ = indexPath.row;
    const MapPOI& poi = dataSource_[static_cast<size_t>(selectIndex_)];
    compareWithOwnPosition(poi);
    reSelectAnnotationForPOI(poi);
    // Reloaded so the selection mark moves to the new row.
    table.reloadData();
}

// --- buttons

void UserLocationViewController::cancelBtnHandle() { dismissViewControllerAnimated(true); }

void UserLocationViewController::currentBtnHandle() {
    selectIndex_ = 0;
    // Without a list there is no saved fix yet, so the map is left as it is.
    if (!dataSource_.empty()) mapView()->setCenterCoordinate(currentAdressInfo_.coordinate, true);
}

void UserLocationViewController::showAlertViewWithTitle(const QString& title, const QString& message) {
    auto* alert = new toolkit::AlertView(title, message, this, QString::fromUtf8("取消"), {QString::fromUtf8("确定")});
    // A QPointer, so it reads null once the alert is destroyed and a stale click cannot match.
    locatingAlert_ = alert;
    alert->show();
}

void UserLocationViewController::alertViewClickedButtonAtIndex(toolkit::AlertView& alert, int buttonIndex) {
    // Only index 1, the "确定" button after cancel, on this screen's own alert dismisses it.
    if (&alert == locatingAlert_.data() && buttonIndex == 1) dismissViewControllerAnimated(true);
}

void UserLocationViewController::sendBtnHandle() {
    if (status_ == kLocating) {
        showAlertViewWithTitle(QString::fromUtf8("定位中..."), QString::fromUtf8("正在定位中，是否要放弃并返回？"));
        return;
    }
    // sending_ blocks a second tap while the snapshot is being stored.
    if (status_ != kListed || dataSource_.empty() || sending_) return;
    // Clamped into the list: selectIndex_ 5 with 3 rows picks row 2.
    const MapPOI& poi = dataSource_.at(static_cast<size_t>(std::clamp<int>(selectIndex_, 0, static_cast<int>(dataSource_.size()) - 1)));
    if (locationDelegate_) {
        MapAdressInfo info;
        info.coordinate = poi.location;
        info.adress = addressTextOf(poi);
        locationDelegate_->UserLocationViewControllerShouldSendAdressInfo(*this, info);
    }
    // The message is built only when a chat delegate is set; the location delegate has already
    // heard of the place either way.
    if (delegate()) sendChosenPlace();
}

void UserLocationViewController::sendChosenPlace() {
    sending_ = true;
    setTitleText(QString::fromUtf8("正在获取位置图片..."));
    // Copied by value because the queued steps still need it after dataSource_ may have been
    // cleared by a new search.
    const MapPOI poi = dataSource_.at(static_cast<size_t>(selectIndex_));
    const std::string address = addressTextOf(poi);
    // The snapshot is taken on the main thread; only the PNG encoding and the cache write run on
    // the global queue.
    const QImage snapshot = mapView()->takeSnapshot();
    // The main-queue step checks this and does nothing if the screen was destroyed in the
    // meantime.
    QPointer<UserLocationViewController> self(this);
    base::GlobalQueue::shared()->async([self, snapshot, poi, address] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        snapshot.save(&buffer, "PNG");
        // Stored before the main-queue step is queued, so the picture is already in the cache when
        // the chat receives the message.
        ZarvoUserCacheManager::shareInstance().setAppObject(
            base::Value::binary(base::Bytes::container_type(png.begin(), png.end())), kScreenshotKey);
        base::MainQueue::shared()->async([self, poi, address] {
            if (!self) return;
            self->sending_ = false;
            self->setTitleText(QString::fromUtf8("已发送"));
            // Payloads carry BD-09, so the GCJ-02 map point is converted back.
            const LocationCoordinate2D bd = getBaiduFromGaodeForLocationCoordinate(poi.location);
            LocationPayload payload;
            payload.name = poi.name;
            payload.address = address;
            payload.latitude = bd.latitude;
            payload.longitude = bd.longitude;
            const std::string text = payload.text(LocationSettings::markerPage());
            const std::string info = payload.toJson();
            // 16 is the message type of a location message.
            if (ZarvoMsgBaseVCDelegate* delegate = self->delegate()) delegate->sendMessage(text, info, 16);
            self->dismissViewControllerAnimated(true);
        });
    });
}
